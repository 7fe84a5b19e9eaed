#include "cli/check_command.h"

#include <cmath>
#include <cstdio>

#include "cli/exchange_values.h"
#include "machine/numbers_and_text.h"
#include "storage/collection_reader.h"

namespace tally {

namespace {

std::string Hex(unsigned char code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

}  // namespace

int RunCheck(const std::string& collection, std::ostream& out) {
    CollectionReader reader(collection);
    std::int64_t findings = 0;
    // Summed in double, so that a large collection's total neither overflows nor drifts.
    double total = 0;
    RecordBytes bytes{};
    CollectionRecord r;
    while (reader.Next(bytes)) {
        DecodeRecord(bytes, r);
        const std::string where = collection + ": record " + std::to_string(reader.recordNo());
        for (int field = 1; field <= 8; ++field) {
            const std::string& text = FieldText(r, field);
            std::string codes;
            int count = 0;
            for (unsigned char c : text) {
                if (c >= 0x20 && c != 0x7F) continue;
                if (count++ < 4) codes += (codes.empty() ? "" : " ") + Hex(c);
            }
            if (count == 0) continue;
            out << where << ": " << ColumnName(kFirstTextColumn + field - 1) << ": " << count
                << (count == 1 ? " control character (" : " control characters (") << codes
                << (count > 4 ? " ...)" : ")") << '\n';
            ++findings;
        }
        if (std::isnan(r.price)) {
            out << where << ": price: not a number\n";
            ++findings;
        } else if (std::isinf(r.price)) {
            out << where << ": price: infinite\n";
            ++findings;
        }
        total += r.price;
    }
    if (reader.partialBytes() > 0) {
        out << collection << ": " << reader.partialBytes()
            << (reader.partialBytes() == 1 ? " byte after record " : " bytes after record ")
            << reader.count() << (reader.partialBytes() == 1 ? " is" : " are")
            << " a partial record\n";
        ++findings;
    }
    out << reader.count() << (reader.count() == 1 ? " record" : " records") << ", total price "
        << Trim(TotalText(total)) << '\n';
    out.flush();
    return findings == 0 ? 0 : 1;
}

}  // namespace tally

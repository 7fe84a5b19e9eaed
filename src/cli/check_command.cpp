// SPDX-License-Identifier: MIT
#include "cli/check_command.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "cli/partial_record.h"
#include "cli/progress_line.h"
#include "exchange/exchange_values.h"
#include "machine/money.h"
#include "machine/numbers_and_text.h"
#include "machine/printer.h"
#include "machine/visible_text.h"
#include "storage/collection_reader.h"
#include "storage/leftover_files.h"

namespace tally {

namespace {

// The buffer needs five characters, the "0x", two digits and the terminator: code 9 gives "0x09",
// code 127 gives "0x7F".
std::string Hex(unsigned char code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

// What is odd in one record: control codes in its texts, a price that is not a number or
// infinite; the count of findings goes up by one each.
void ReportRecord(const std::string& collection, std::int64_t recordNo, const RecordBytes& bytes,
                  std::ostream& out, std::int64_t& findings) {
    CollectionRecord r;
    DecodeRecord(bytes, r);
    const std::string where = collection + ": record " + std::to_string(recordNo);
    // Fields count from 1, and each field with control codes is one finding however many it holds.
    // The price is tested by itself below.
    for (int field = 1; field <= 8; ++field) {
        const std::string& text = FieldText(r, field);
        std::string codes;
        int count = 0;
        for (unsigned char c : text) {
            // Codes from 0x80 up pass, since they are characters of the collection's texts; what
            // counts is 0x00 to 0x1F and 0x7F.
            if (c >= 0x20 && c != 0x7F) continue;
            // Four codes at most are spelled out while the count goes on: five tabs give "5
            // control characters (0x09 0x09 0x09 0x09 ...)".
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
}

}  // namespace

// Goes through the collection once, run by run: findings are written as they are met and prices
// added up on the way, then come the partial record, the leftover files and the totals. The number
// of findings matters only for the exit status.
int RunCheck(const std::string& collection, std::ostream& out) {
    CollectionReader reader(collection);
    std::int64_t findings = 0;
    MoneySum total;  // the prices as the decimals they show as
    ProgressLine progress("tallybook check", static_cast<std::uint64_t>(reader.count()), "records");
    const std::uint8_t* run = nullptr;
    std::int64_t count = 0;
    while (reader.NextRun(run, count)) {
        // The reader's record number already stands at the run's last record: at 500 after a run
        // of 200, 300 were done before and the run starts at 301.
        progress.Update(static_cast<std::uint64_t>(reader.recordNo() - count));
        const std::int64_t first = reader.recordNo() - count + 1;
        for (std::int64_t i = 0; i < count; ++i) {
            const std::uint8_t* record = run + i * kRecordLength;
            const float price = StoredPrice(record);
            // Most records have nothing to report: their texts and price are looked at in place,
            // the texts sixteen bytes at a time.
            if (!std::isfinite(price) ||
                HasControlCode({reinterpret_cast<const char*>(record), kInventoryOffset})) {
                // Copied out of the run because decoding takes a whole record as an array of its
                // own.
                RecordBytes bytes;
                std::memcpy(bytes.data(), record, kRecordLength);
                ReportRecord(collection, first + i, bytes, out, findings);
            }
            total.Add(price);
        }
    }
    progress.Done();
    if (reader.partialBytes() > 0) {
        out << VisibleText(collection) << ": " << PartialRecordNote(reader) << '\n';
        ++findings;
    }
    const Leftovers left = FindLeftovers(collection);
    for (const auto* names : {&left.newVersions, &left.pendingBackups}) {
        for (const std::string& name : *names) {
            out << VisibleText(name)
                << ": left by a save that never ended; the next Tallybook to open " << collection
                << " for writing tidies it\n";
            ++findings;
        }
    }
    // The count and the total are written whether or not something was found.
    out << reader.count() << (reader.count() == 1 ? " record" : " records") << ", total price "
        << TotalPriceText(total) << '\n';
    out.flush();
    return findings == 0 ? 0 : 1;
}

}  // namespace tally

#include "cli/find_command.h"

#include <algorithm>
#include <array>

#include "cli/collection_reader.h"
#include "cli/exchange_values.h"
#include "cli/exchange_writer.h"
#include "machine/cp437.h"
#include "machine/numbers_and_text.h"

namespace tally {

namespace {

// Lower case for the letters that have both cases: ASCII, Latin-1 and Greek.
char32_t LowerLetter(char32_t ch) {
    if (ch >= U'A' && ch <= U'Z') return ch + 32;
    if (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7) return ch + 32;
    if (ch >= 0x391 && ch <= 0x3A9 && ch != 0x3A2) return ch + 32;
    return ch;
}

const std::array<char, 256>& FoldTable() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int code = 0; code < 256; ++code) {
            const char32_t lower = LowerLetter(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
            const std::optional<std::uint8_t> folded =
                code == 0 ? std::nullopt : UnicodeToCp437(lower);
            t[static_cast<std::size_t>(code)] = static_cast<char>(folded ? *folded : code);
        }
        return t;
    }();
    return table;
}

std::string Folded(const std::string& cp437) {
    const auto& table = FoldTable();
    std::string out(cp437);
    for (char& c : out) c = table[static_cast<unsigned char>(c)];
    return out;
}

// A field as it is searched: a text without its padding, a number in its display form.
std::string SearchedText(const CollectionRecord& r, std::int64_t recordNo, int column) {
    if (column == kRecordColumn) return std::to_string(recordNo);
    if (column == kInventoryColumn) return Trim(IntegerText(r.inventoryNo));
    if (column == kPriceColumn) return Trim(RealText(r.price));
    return TrimRight(FieldText(r, column - kFirstTextColumn + 1));
}

std::string Cell(const std::string& cp437, std::size_t width, bool right) {
    std::string shown = Cp437ToUtf8(cp437);
    const std::string pad(width > cp437.size() ? width - cp437.size() : 0, ' ');
    return right ? pad + shown : shown + pad;
}

}  // namespace

std::optional<std::string> FoldedNeedle(const std::string& utf8) {
    std::u32string chars;
    if (!DecodeUtf8(utf8, chars)) return std::nullopt;
    std::string cp437;
    for (char32_t ch : chars) {
        // A capital without a code page 437 form still finds its small letter.
        std::optional<std::uint8_t> code = ExchangeCode(ch);
        if (!code) code = ExchangeCode(LowerLetter(ch));
        if (!code) return std::nullopt;
        cp437 += static_cast<char>(*code);
    }
    return Folded(cp437);
}

bool ContainsFolded(const std::string& storedText, const std::string& foldedNeedle) {
    if (foldedNeedle.empty()) return true;
    return Folded(storedText).find(foldedNeedle) != std::string::npos;
}

int RunFind(const FindOptions& options, std::ostream& out) {
    const std::optional<std::string> needle = FoldedNeedle(options.text);
    CollectionReader reader(options.collection);
    std::optional<ExchangeWriter> writer;
    if (options.format) {
        writer.emplace(*options.format, out);
        writer->Begin();
    } else {
        out << Cell("record", 6, true) << "  " << Cell("name", 20, false) << "  "
            << Cell("company", 20, false) << "  " << Cell("type", 20, false) << "  "
            << Cell("year", 4, false) << "  " << Cell("price", 12, true) << '\n';
    }
    std::int64_t matches = 0;
    float total = 0;
    RecordBytes bytes{};
    CollectionRecord r;
    std::string line;
    while (needle && reader.Next(bytes)) {
        DecodeRecord(bytes, r);
        const std::int64_t no = reader.recordNo();
        bool found = false;
        for (int c = 0; c < kColumnCount && !found; ++c) {
            if (options.column && *options.column != c) continue;
            found = ContainsFolded(SearchedText(r, no, c), *needle);
        }
        if (!found) continue;
        ++matches;
        total += r.price;
        if (writer) {
            writer->Row(no, r);
            continue;
        }
        line.clear();
        line += Cell(std::to_string(no), 6, true) + "  " + Cell(TrimRight(r.name), 20, false) +
                "  " + Cell(TrimRight(r.company), 20, false) + "  " +
                Cell(TrimRight(r.softwareType), 20, false) + "  " +
                Cell(TrimRight(r.year), 4, false) + "  " + Cell(Trim(RealText(r.price)), 12, true);
        out << TrimRight(line) << '\n';
    }
    if (writer) {
        writer->End();
    } else {
        out << matches << (matches == 1 ? " match" : " matches") << ", total price "
            << Trim(RealText(total)) << '\n';
    }
    out.flush();
    return matches > 0 ? 0 : 1;
}

}  // namespace tally

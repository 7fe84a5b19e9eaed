// SPDX-License-Identifier: MIT
#include "cli/find_command.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "cli/find_scan.h"
#include "exchange/exchange_values.h"
#include "exchange/exchange_writer.h"
#include "machine/cp437.h"
#include "machine/money.h"
#include "machine/numbers_and_text.h"
#include "search/case_fold.h"
#include "storage/collection_reader.h"

namespace tally {

namespace {

// The padding is counted on the code page 437 text, one byte a character, because the UTF-8 form
// can be longer than it looks. Text wider than `width` is not cut.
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
        std::optional<std::uint8_t> code = ExchangeCode(ch);
        // A capital may lack a code where its small letter has one: code page 437 has `à` but not
        // `À`. Nothing is lost, as the needle is case-folded below.
        if (!code) code = ExchangeCode(SmallLetter(ch));
        if (!code) return std::nullopt;
        cp437 += static_cast<char>(*code);
    }
    return FoldCase(cp437, CaseRule::EveryLetter);
}

int RunFind(const FindOptions& options, std::ostream& out) {
    const std::optional<std::string> needle = FoldedNeedle(options.text);
    // Opened before anything is written, so a failure here leaves `out` untouched.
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
    MoneySum total;  // the prices as the decimals they show as
    RecordBytes bytes{};
    CollectionRecord r;
    std::string line;
    // The empty fallback is never searched for: without a needle the loop below does not run, and
    // the result is no matches.
    FindScan scan(needle.value_or(""), options.column);
    const std::uint8_t* run = nullptr;
    std::int64_t runCount = 0;
    while (needle && reader.NextRun(run, runCount)) {
        // `recordNo()` is the number of the run's last record: at 500 with a run of 100, the first
        // is 401.
        const std::int64_t first = reader.recordNo() - runCount + 1;
        for (const std::size_t i : scan.Matches(run, static_cast<std::size_t>(runCount), first)) {
            const std::uint8_t* record = run + i * kRecordLength;
            const std::int64_t no = first + static_cast<std::int64_t>(i);
            ++matches;
            if (writer) {
                writer->Row(no, record);  // from the stored bytes, nothing decoded
                // Skips the total as well, which only the table prints.
                continue;
            }
            std::memcpy(bytes.data(), record, kRecordLength);
            DecodeRecord(bytes, r);
            total.Add(r.price);
            line.clear();
            line += Cell(std::to_string(no), 6, true) + "  " + Cell(TrimRight(r.name), 20, false) +
                    "  " + Cell(TrimRight(r.company), 20, false) + "  " +
                    Cell(TrimRight(r.softwareType), 20, false) + "  " +
                    Cell(TrimRight(r.year), 4, false) + "  " +
                    Cell(Trim(RealText(r.price)), 12, true);
            out << TrimRight(line) << '\n';
        }
    }
    if (writer) {
        // Called with no matches too, so that what `Begin` started is finished.
        writer->End();
    } else {
        out << matches << (matches == 1 ? " match" : " matches") << ", total price "
            << TotalPriceText(total) << '\n';
    }
    out.flush();
    // No match gives status 1, as grep does, so a script can test for one.
    return matches > 0 ? 0 : 1;
}

}  // namespace tally

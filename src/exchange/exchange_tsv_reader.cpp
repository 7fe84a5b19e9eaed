// SPDX-License-Identifier: MIT
#include "exchange/exchange_tsv_reader.h"

#include <string>
#include <string_view>

#include "exchange/exchange_input.h"
#include "exchange/exchange_table_rows.h"

namespace tally {

// Splits tab-separated lines into fields for a TableRows, which matches the header and emits the
// converted rows. ReadLines is given the lambda take, which cuts up one line and then closes its
// row with EndRow. Broken quoting or a refused header sets stop; with broken quoting EndRow is not
// reached, so nothing of that line is emitted.
void ReadTsv(std::istream& in, ImportProblems& problems,
             const std::function<void(const ImportRow&)>& emit) {
    TableRows rows(problems, emit);
    std::int64_t line = 1;
    bool stop = false;
    std::string unquoted;
    const auto take = [&](std::string_view text) {
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        // A blank line, or one holding just a carriage return, is no row; otherwise it would count
        // as a row of one empty field.
        if (text.empty()) return;
        for (std::size_t start = 0;;) {
            // start equals the size after a final tab, so "a" and a tab give two fields, the
            // second empty.
            if (start < text.size() && text[start] == '"') {
                // A quoted field: to the quote that is not doubled, then a tab or the end.
                unquoted.clear();
                std::size_t at = start + 1;
                for (;;) {
                    const std::size_t quote = text.find('"', at);
                    if (quote == std::string_view::npos) {
                        problems.Add(line, "tsv", "a quoted value is not closed on its line");
                        stop = true;
                        return;
                    }
                    unquoted.append(text.substr(at, quote - at));
                    // For "a""b" the quote after a is doubled: one quote is appended and the
                    // search resumes at b, giving a"b.
                    if (quote + 1 < text.size() && text[quote + 1] == '"') {
                        unquoted += '"';
                        at = quote + 2;
                        continue;
                    }
                    at = quote + 1;
                    break;
                }
                if (at < text.size() && text[at] != '\t') {
                    problems.Add(line, "tsv", "malformed line (text after a closing quote)");
                    stop = true;
                    return;
                }
                // Field copies the text, so unquoted can be cleared for the next quoted field.
                rows.Field(unquoted, line);
                if (at >= text.size()) break;
                start = at + 1;
                continue;
            }
            const std::size_t tab = text.find('\t', start);
            rows.Field(text.substr(start, tab == std::string_view::npos ? text.npos : tab - start),
                       line);
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        if (!rows.EndRow()) stop = true;
    };
    ReadLines(in, problems, "tsv", line, stop, take);
}

}  // namespace tally

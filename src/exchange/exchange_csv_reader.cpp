// SPDX-License-Identifier: MIT
#include "exchange/exchange_csv_reader.h"

#include <csv.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_input.h"
#include "exchange/exchange_table_rows.h"

namespace tally {

namespace {

// libcsv's parser, kept from trimming spaces: a leading space is part of a text.
struct CsvReading {
    TableRows rows;
    std::int64_t line = 1;
    bool stop = false;
};

int NoSpaces(unsigned char) {
    return 0;
}

// A whole line without a quote or a carriage return (but one before its newline) is split here
// at its commas, as libcsv would split it and several times faster: most lines are such. False
// for any other line, which goes to libcsv untouched.
bool SplitPlainLine(const char* line, std::size_t length, CsvReading& reading) {
    std::size_t end = length - 1;  // the newline
    if (end > 0 && line[end - 1] == '\r') --end;
    if (std::memchr(line, '"', end) || std::memchr(line, '\r', end)) return false;
    if (end == 0) return true;  // a blank line is no row
    const char* at = line;
    const char* const stop = line + end;
    for (;;) {
        const void* comma = std::memchr(at, ',', static_cast<std::size_t>(stop - at));
        const char* fieldEnd = comma ? static_cast<const char*>(comma) : stop;
        reading.rows.FieldInPlace(std::string_view(at, static_cast<std::size_t>(fieldEnd - at)),
                                  reading.line);
        if (!comma) break;
        at = fieldEnd + 1;
    }
    if (!reading.rows.EndRow()) reading.stop = true;
    return true;
}

void CsvField(void* text, std::size_t length, void* data) {
    auto* reading = static_cast<CsvReading*>(data);
    if (reading->stop) return;
    reading->rows.Field(std::string_view(text ? static_cast<const char*>(text) : "", length),
                        reading->line);
}

void CsvRowEnd(int, void* data) {
    auto* reading = static_cast<CsvReading*>(data);
    if (reading->stop) return;
    if (!reading->rows.EndRow()) reading->stop = true;
}

}  // namespace

void ReadCsv(std::istream& in, ImportProblems& problems,
             const std::function<void(const ImportRow&)>& emit) {
    csv_parser parser{};
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
        problems.Add(1, "csv", "the reader could not start");
        return;
    }
    std::unique_ptr<csv_parser, void (*)(csv_parser*)> owned(&parser, csv_free);
    csv_set_space_func(&parser, NoSpaces);
    CsvReading reading{TableRows(problems, emit)};
    std::vector<char> buffer(kExchangeChunk);
    bool first = true;
    std::int64_t lastLine = 1;
    const auto malformed = [&] {
        problems.Add(reading.line, "csv", "malformed line (a stray or unclosed quote)");
        reading.stop = true;
    };
    while (!reading.stop) {
        std::size_t size = ReadChunk(in, buffer.data());
        if (size == 0) break;
        const char* data = buffer.data();
        if (first) SkipByteOrderMark(data, size);
        first = false;
        // Fed a line at a time, so that each row knows the line it starts on.
        while (size > 0 && !reading.stop) {
            const void* newline = std::memchr(data, '\n', size);
            const std::size_t piece =
                newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - data) + 1
                        : size;
            // Between rows (libcsv holds nothing of one) a plain line needs no parser.
            const bool betweenRows = parser.pstate == 0 && !reading.rows.InRow();
            if (newline && betweenRows && SplitPlainLine(data, piece, reading)) {
                lastLine = reading.line++;
                data += piece;
                size -= piece;
                continue;
            }
            if (csv_parse(&parser, data, piece, CsvField, CsvRowEnd, &reading) != piece) {
                malformed();
                break;
            }
            if (parser.entry_pos > kMaxValueBytes) {
                problems.Add(reading.line, "csv",
                             "a value longer than " + std::to_string(kMaxValueBytes) + " bytes");
                reading.stop = true;
                break;
            }
            lastLine = reading.line;
            if (newline) ++reading.line;
            data += piece;
            size -= piece;
        }
    }
    if (!reading.stop && csv_fini(&parser, CsvField, CsvRowEnd, &reading) != 0)
        problems.Add(lastLine, "csv", "a quoted value is never closed");
}

}  // namespace tally

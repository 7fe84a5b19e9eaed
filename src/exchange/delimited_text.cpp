// SPDX-License-Identifier: MIT
#include "exchange/delimited_text.h"

#include <charconv>

namespace tally {

void AppendDelimitedRow(std::string& out, Delimited format,
                        const std::vector<std::string_view>& fields) {
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) out += format == Delimited::Csv ? ',' : '\t';
        first = false;
        // TSV quotes a field with a quote in it, as the csv modules and csvkit write and read it
        // (and as import reads it back); a tab or a line break in it becomes a space.
        std::string spaced;
        if (format == Delimited::Tsv && field.find_first_of("\t\r\n") != std::string_view::npos) {
            for (char c : field) spaced += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
            field = spaced;
        }
        const char* special = format == Delimited::Tsv ? "\"" : ",\"\r\n";
        if (field.find_first_of(special) == std::string_view::npos) {
            out += field;
            continue;
        }
        out += '"';
        for (char c : field) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    out += format == Delimited::Csv ? "\r\n" : "\n";
}

std::string NumberText(double value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

}  // namespace tally

/*
 * Builds delimited rows and number text; csv keeps a field's special characters by quoting, tsv
 * turns its tabs and line breaks into spaces.
 */
#include "cli/delimited_text.h"

#include <charconv>

namespace tally {

void AppendDelimitedRow(std::string& out, Delimited format,
                        const std::vector<std::string_view>& fields) {
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) out += format == Delimited::Csv ? ',' : '\t';
        first = false;
        if (format == Delimited::Tsv) {
            for (char c : field) out += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
            continue;
        }
        if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
            out += field;
            continue;
        }
        out += '"';
        // Quotes are doubled: `a"b` becomes `"a""b"`.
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
    // Gives the shortest text that reads back as the same double, whatever the locale; it is not
    // null-terminated, hence `written.ptr`.
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

}  // namespace tally

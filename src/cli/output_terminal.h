// SPDX-License-Identifier: MIT
#pragma once
// What the standard output is, for a report that fits itself to it: its width when it is a
// terminal, and whether the terminal shows UTF-8 (block characters) or only plain text.
#include <cstddef>
#include <ostream>
#include <string_view>

namespace tally {

struct OutputTerminal {
    int columns = 80;
    bool utf8 = false;
};

// For `out` that is std::cout on a terminal: its width and the locale's character set; for
// anything else (a file, a pipe, a string in a test), 80 columns of plain text.
OutputTerminal DescribeOutput(const std::ostream& out);

// The columns a UTF-8 text takes on the terminal: one a code point, as for every glyph a record
// can hold.
std::size_t Columns(std::string_view utf8);

}  // namespace tally

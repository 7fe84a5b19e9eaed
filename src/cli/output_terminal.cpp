// SPDX-License-Identifier: MIT
#include "cli/output_terminal.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string_view>

namespace tally {

OutputTerminal DescribeOutput(const std::ostream& out) {
    OutputTerminal terminal;
    // The stream is compared by address, so another stream keeps the defaults even while
    // descriptor 1 is a terminal.
    if (&out != &std::cout || !isatty(STDOUT_FILENO)) return terminal;
    winsize size{};
    // A terminal may report a width of 0; the default of 80 then stays.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        terminal.columns = size.ws_col;
    const char* codeset = nl_langinfo(CODESET);
    terminal.utf8 = codeset && std::strcmp(codeset, "UTF-8") == 0;
    return terminal;
}

std::size_t Columns(std::string_view utf8) {
    std::size_t n = 0;
    // Continuation bytes (10xxxxxx) are skipped: C3 A9 counts once, for C3.
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "terminal/open_terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "machine/service_error.h"
#include "terminal/terminfo_copy.h"
#include "terminal/terminfo_probes.h"

namespace tally {

namespace {

// What the entry claims that the terminal may not do.
struct EntryClaims {
    bool repeats = false;       // rep
    bool eraseInColor = false;  // bce
};

// Refuses a terminal the screen cannot be drawn on: one that cannot move its cursor (dumb, a
// printing terminal) would get every row on one line.
EntryClaims RequireCursorAddressing() {
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return {};  // newterm says why
    const bool addressable = HasString("cup");
    const EntryClaims claims{HasString("rep"), tigetflag("bce") > 0};
    del_curterm(cur_term);
    if (!addressable) {
        const char* term = std::getenv("TERM");
        throw ServiceError(std::string("Cannot drive the terminal type \"") + (term ? term : "") +
                           "\": it cannot move the cursor");
    }
    return claims;
}

// Whether the terminal does what rep asks. xterm does, and tmux; xterm-256color is also what
// users set inside screen and urxvt, which do not. xterm is known by the variable it sets,
// screen and tmux by theirs.
bool TerminalRepeats() {
    return (EnvironmentHas("XTERM_VERSION") || EnvironmentHas("TMUX")) && !InsideScreen();
}

// newterm, with the terminal's entry less what the terminal would not do: rep, where it does
// not repeat (in a UTF-8 locale curses never repeats a character, and the copy, some
// milliseconds, is left out), and bce inside GNU screen, which erases in the outer terminal's
// background unless told otherwise (its defbce), whatever TERM the user set for its window.
SCREEN* NewTerm(const EntryClaims& claims) {
    const char* term = std::getenv("TERM");
    const bool utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
    std::vector<std::string> left;
    if (claims.repeats && !utf8 && !TerminalRepeats()) left.push_back("rep");
    if (claims.eraseInColor && InsideScreen()) left.push_back("bce");
    const std::string directory = !left.empty() && term ? WriteEntryWithout(term, left) : "";
    if (directory.empty()) return newterm(nullptr, stdout, stdin);
    const char* previous = std::getenv("TERMINFO");
    const std::string before = previous ? previous : "";
    ::setenv("TERMINFO", directory.c_str(), 1);
    SCREEN* made = newterm(nullptr, stdout, stdin);
    // Read once and kept in memory: the copy goes, and a child gets the TERMINFO it would have.
    if (previous) {
        ::setenv("TERMINFO", before.c_str(), 1);
    } else {
        ::unsetenv("TERMINFO");
    }
    RemoveEntryDirectory(directory);
    return made != nullptr ? made : newterm(nullptr, stdout, stdin);
}

}  // namespace

::screen* OpenCursesScreen() {
    return NewTerm(RequireCursorAddressing());
}

}  // namespace tally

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

#include "machine/service_error.h"
#include "terminal/terminfo_probes.h"
#include "terminal/terminfo_without_repeat.h"

namespace tally {

namespace {

// Refuses a terminal the screen cannot be drawn on: one that cannot move its cursor (dumb, a
// printing terminal) would get every row on one line. Says whether its entry has rep.
bool RequireCursorAddressing() {
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return false;  // newterm says why
    const bool addressable = HasString("cup");
    const bool repeats = HasString("rep");
    del_curterm(cur_term);
    if (!addressable) {
        const char* term = std::getenv("TERM");
        throw ServiceError(std::string("Cannot drive the terminal type \"") + (term ? term : "") +
                           "\": it cannot move the cursor");
    }
    return repeats;
}

// Whether the terminal does what rep asks. xterm does, and tmux; xterm-256color is also what
// users set inside screen and urxvt, which do not. xterm is known by the variable it sets,
// screen and tmux by theirs.
bool TerminalRepeats() {
    return (EnvironmentHas("XTERM_VERSION") || EnvironmentHas("TMUX")) && !InsideScreen();
}

// newterm, with the terminal's entry less rep where the terminal would not do it. In a UTF-8
// locale curses never repeats a character, and the copy (some milliseconds) is left out.
SCREEN* NewTerm(bool entryRepeats) {
    const char* term = std::getenv("TERM");
    const bool utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
    const std::string directory =
        entryRepeats && !utf8 && !TerminalRepeats() && term ? WriteEntryWithoutRepeat(term) : "";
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

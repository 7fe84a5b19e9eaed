// SPDX-License-Identifier: MIT
#include "terminal/cursor_style.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include "terminal/terminfo_probes.h"

namespace tally {

namespace {

// Terminals that take the style as DECSCUSR (CSI Ps SP q) although their terminfo leaves Ss
// out, each known by its TERM or by the variable it sets in its windows: screen hands it on to
// the terminal it runs in. A terminal named here is one that is known to understand it; any
// other without Ss gets nothing, since one that does not would print it.
struct StyleTaker {
    const char* termPrefix;
    const char* variable;  // or nullptr
};
constexpr StyleTaker kTakesStyle[] = {
    {"rxvt-unicode", nullptr},
    {"screen", "STY"},
    {"xterm-kitty", "KITTY_WINDOW_ID"},
    {"mlterm", "MLTERM"},
};

bool TakesStyle() {
    // The Linux console has a cursor shape of its own and no DECSCUSR, whatever TERM says.
    if (OnLinuxConsole()) return false;
    for (const StyleTaker& taker : kTakesStyle) {
        if (TermStartsWith(taker.termPrefix)) return true;
        if (taker.variable != nullptr && EnvironmentHas(taker.variable)) return true;
    }
    return false;
}

}  // namespace

// terminfo's Ss where the entry has one, else DECSCUSR where the terminal is known to take it.
void CursorStyle::SetUp() {
    set_.clear();
    reset_.clear();
    set_ = TerminfoString("Ss");
    if (!set_.empty()) {
        reset_ = TerminfoString("Se");
    } else if (TakesStyle()) {
        set_ = "\x1b[%p1%d q";
        reset_ = "\x1b[2 q";  // the steady block, as xterm's own Se has it
    }
}

std::string CursorStyle::Set(int mode) {
    if (set_.empty()) return {};
    changed_ = true;
    const char* style = tiparm(set_.c_str(), mode == 2 ? 1 : 3);
    return style != nullptr ? std::string(style) : std::string();
}

std::string CursorStyle::Reset() {
    if (!changed_) return {};
    changed_ = false;
    return reset_;
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "terminal/cursor_style.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include "terminal/terminfo_probes.h"

namespace tally {

// terminfo's Ss where the entry has one. rxvt-unicode and screen (which hands it on to the
// terminal it runs in) take the same sequence, DECSCUSR, although their terminfo leaves it out.
void CursorStyle::SetUp() {
    set_.clear();
    reset_.clear();
    if (HasString("Ss")) {
        set_ = TerminfoString("Ss");
        reset_ = TerminfoString("Se");
    } else if (TermStartsWith("rxvt-unicode") || TermStartsWith("screen") || InsideScreen()) {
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

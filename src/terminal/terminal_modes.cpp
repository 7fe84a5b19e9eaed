// SPDX-License-Identifier: MIT
#include "terminal/terminal_modes.h"

#include "terminal/terminfo_probes.h"

namespace tally {

// The cursor keys in the mode that terminfo's key strings are written for (the cursor part of
// smkx), the keypad left numeric, so that NumLock says whether its keys are digits or movement
// (smkx's keypad part, ESC =, would make them send the same codes either way), and pastes
// bracketed, so that pasted text is told from typing. Bracketed paste goes to terminals that
// list it and to the families known to take it; others ignore the private mode, which no
// VT100-like terminal prints.
TerminalModes ChooseModes() {
    TerminalModes modes;
    std::string keypadOn = TerminfoString("smkx");
    for (std::size_t at; (at = keypadOn.find("\x1b=")) != std::string::npos;) {
        keypadOn.erase(at, 2);
    }
    if (!keypadOn.empty()) {
        modes.on += keypadOn;
        modes.off += TerminfoString("rmkx");
    }
    const bool pasteKnown = TermStartsWith("xterm") || TermStartsWith("rxvt") ||
                            TermStartsWith("screen") || TermStartsWith("tmux") ||
                            TermStartsWith("st-") || TermIs("st");
    if (HasString("BE") && HasString("BD")) {
        modes.on += TerminfoString("BE");
        modes.off += TerminfoString("BD");
    } else if (pasteKnown) {
        modes.on += "\x1b[?2004h";
        modes.off += "\x1b[?2004l";
    }
    // Alt+letter as ESC and the letter (metaSendsEscape), not as the letter with its eighth bit
    // set, which arrives as an accented letter (xterm's eightBitInput, its default): the
    // terminal's own setting saved first and put back after. xterm takes it, and whoever calls
    // itself xterm ignores it where it does not.
    if (TermStartsWith("xterm") || EnvironmentHas("XTERM_VERSION") || TermStartsWith("mlterm")) {
        modes.on += "\x1b[?1036s\x1b[?1036h";
        modes.off += "\x1b[?1036r";
    }
    return modes;
}

// Not inside GNU screen: with any mouse mode on, screen holds an Esc until the next key comes
// and then sends both at once, which reads as Alt and that key, so that Esc would do nothing.
bool MouseOnTerminal(bool wanted) {
    if (InsideScreen()) return false;
    return wanted && (HasString("kmous") || TermStartsWith("xterm") || TermStartsWith("screen") ||
                      TermStartsWith("tmux") || TermStartsWith("rxvt"));
}

}  // namespace tally

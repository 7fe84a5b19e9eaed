// SPDX-License-Identifier: MIT
#pragma once
// The program's modes of the terminal, beyond the ones curses keeps, and its mouse reporting:
// what turns them on and what puts the terminal's own back.
#include <string>

namespace tally {

struct TerminalModes {
    std::string on;
    std::string off;
};

// The keypad, the cursor keys, bracketed paste and Alt as an ESC prefix, for the terminal whose
// entry is loaded.
TerminalModes ChooseModes();

// Any-motion tracking in the SGR form, which has no coordinate limit.
inline constexpr const char* kMouseOn = "\x1b[?1003h\x1b[?1006h";
inline constexpr const char* kMouseOff = "\x1b[?1003l\x1b[?1006l";

// Whether the mouse is asked for on this terminal: where it is wanted and the terminal reports
// it, and not where GNU screen is the terminal.
bool MouseOnTerminal(bool wanted);

}  // namespace tally

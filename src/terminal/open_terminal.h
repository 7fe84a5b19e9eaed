// SPDX-License-Identifier: MIT
#pragma once
// curses' screen on standard input and output, for the terminal TERM names.

struct screen;  // ncurses' SCREEN

namespace tally {

// Refuses (ServiceError) a terminal the screen cannot be drawn on, and otherwise makes curses'
// screen for it: nullptr where curses cannot drive it.
::screen* OpenCursesScreen();

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// A terminal description that leaves out rep (repeat a character), for a terminal that says
// it is xterm but is not: screen and urxvt under TERM=xterm-256color draw garbage where curses
// repeats a character. curses has no switch for it, so the entry is copied without it.
#include <string>

namespace tally {

// Writes TERM's entry, less rep, into a new temporary directory (through infocmp and tic) and
// returns that directory, to be read as TERMINFO and then removed with RemoveEntryDirectory;
// "" where it cannot (no such tools, a TERM that is not a plain name).
std::string WriteEntryWithoutRepeat(const std::string& term);
void RemoveEntryDirectory(const std::string& directory);

}  // namespace tally

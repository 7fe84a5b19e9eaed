// SPDX-License-Identifier: MIT
#pragma once
// A copy of a terminal description less some capabilities, for a terminal that says it is
// xterm but is not: screen and urxvt under TERM=xterm-256color draw garbage where curses repeats
// a character (rep), and screen erases in the outer terminal's background (bce). curses has no
// switch for either, so the entry is copied without them.
#include <string>
#include <vector>

namespace tally {

// Writes TERM's entry, less the capabilities named, into a new temporary directory (through
// infocmp and tic) and returns that directory, to be read as TERMINFO and then removed with
// RemoveEntryDirectory; "" where it cannot (no such tools, a TERM that is not a plain name).
std::string WriteEntryWithout(const std::string& term, const std::vector<std::string>& left);
void RemoveEntryDirectory(const std::string& directory);

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// A fault (SIGSEGV and its kind) cannot wait for a note to be read: its handler puts the
// terminal back itself, with only a write and a tcsetattr prepared at the start, then lets the
// signal go on to what handled it before (the default, or a sanitizer's report). What it needs
// is one record, the only other global of the program: a handler can reach nothing else.
#include <string_view>

namespace tally {

// Keeps the shell's modes of the terminal on standard input, before the program changes them;
// false where they cannot be read (and the restore is never armed).
bool KeepShellModes();
// Arms the restore: `reset` (the terminal's own modes off, the normal screen and cursor back)
// is what the handler writes before the shell's modes go back. Nothing where it is too long.
// True once armed.
bool ArmFaultRestore(std::string_view reset);
// Whether the program's modes and screen are on the terminal, so that a fault must restore it.
void TerminalHeld(bool held);
// The handlers from before ArmFaultRestore back.
void DisarmFaultRestore();

}  // namespace tally

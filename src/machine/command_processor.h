// SPDX-License-Identifier: MIT
#pragma once
// The system command interpreter, run interactively in the terminal the program lends it.
#include <string>

namespace tally {

// COMSPEC if set, else SHELL, else /bin/sh.
std::string CommandProcessorPath();

// Runs the command interpreter and waits until the user leaves it. Returns its exit status.
int RunSystemCommandProcessor();

}  // namespace tally

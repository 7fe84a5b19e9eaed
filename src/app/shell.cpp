// SPDX-License-Identifier: MIT
#include "app/shell.h"

#include "app/main_screen.h"
#include "kit/console.h"

namespace tally {

void ShellToDos(Kit& k) {
    SetColors(k, 7, 0);
    ClearScreen(k);
    PrintText(k, "Type EXIT to return to Tallybook", Ending::LineEnd);
    // The text so far is only in machine.screen; it has to reach the terminal before the command
    // processor takes over.
    k.machine.terminal.Present(k.machine.screen);
    k.machine.RunCommandProcessor();
    DrawMainScreen(k);
}

}  // namespace tally

#pragma once
#include "ops/program.h"

namespace tally {

// The main menu loop; the program leaves it only through the quit confirmation.
[[noreturn]] void MainMenu(Program& p);
void EditCollectionMenu(Program& p);
void OtherMenu(Program& p);
// The quit confirmation: ends the program with the farewell, or returns.
void QuitProgram(Program& p);

}  // namespace tally

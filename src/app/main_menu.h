// SPDX-License-Identifier: MIT
#pragma once
#include "kit/menu.h"
#include "ops/program.h"

namespace tally {

enum class MainItem { EditCollection, SortCollection, SearchCollection, Other, Quit };
enum class EditItem { EnterRecord, ViewRecords, DeleteRecords, ExitToMainMenu };
enum class OtherItem { PrintRecords, ChangeColors, ShellToDos, ExitToMainMenu };
enum class QuitItem { ExitToDos, ReturnToProgram };

extern const Menu<MainItem> kMainMenu;
extern const Menu<EditItem> kEditMenu;
extern const Menu<OtherItem> kOtherMenu;
extern const Menu<QuitItem> kQuitMenu;

// The main menu loop; the program leaves it only through the quit confirmation.
[[noreturn]] void MainMenu(Program& p);
void EditCollectionMenu(Program& p);
void OtherMenu(Program& p);
// The quit confirmation: ends the program with the farewell, or returns.
void QuitProgram(Program& p);

}  // namespace tally

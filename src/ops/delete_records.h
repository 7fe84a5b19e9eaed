// SPDX-License-Identifier: MIT
#pragma once
#include "kit/menu.h"
#include "ops/program.h"

namespace tally {

enum class DeleteItem { DeleteRecord, DeleteAll, ExitToMainMenu };
extern const Menu<DeleteItem> kDeleteMenu;

// The Delete Records menu: one record by number, or all of them.
void DeleteRecords(Program& p);

}  // namespace tally

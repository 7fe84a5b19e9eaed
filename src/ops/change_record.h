// SPDX-License-Identifier: MIT
#pragma once
#include "ops/program.h"

namespace tally {

// Edits the record whose number the user types, in place, until Esc at the number prompt.
void ChangeRecord(Program& p);

}  // namespace tally

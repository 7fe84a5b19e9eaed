// SPDX-License-Identifier: MIT
#pragma once
#include "ops/program.h"

namespace tally {

// Appends records typed field by field to the open collection, until Esc.
void EnterRecords(Program& p);

}  // namespace tally

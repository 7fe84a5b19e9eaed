#pragma once
#include "ops/program.h"

namespace tally {

// The Search Collection menu: find records by a field's prefix, or change one by number.
void SearchMenu(Program& p);

}  // namespace tally

#pragma once
#include "ops/program.h"

namespace tally {

// The Sort menu: sorts the open collection in place by the field chosen.
void SortMenu(Program& p);

}  // namespace tally

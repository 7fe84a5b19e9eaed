#pragma once
#include "ops/program.h"

namespace tally {

// Sets lastKey to "" and fills the eight menu lists, once, at start-up. Their items are named
// by the enums of ops/program.h.
void InitMenuItems(Program& p);

}  // namespace tally

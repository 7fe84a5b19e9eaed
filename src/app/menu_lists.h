#pragma once
#include "ops/program.h"

namespace tally {

// Sets lastKey to "" and fills the eight menu lists, once, at start-up.
void InitMenuItems(Program& p);

}  // namespace tally

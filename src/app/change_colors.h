#pragma once
#include "ops/program.h"

namespace tally {

// The Change Colors screen: every choice is saved to the colour file and shown at once.
void ChangeColors(Program& p);

}  // namespace tally

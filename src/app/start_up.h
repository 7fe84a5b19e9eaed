// SPDX-License-Identifier: MIT
#pragma once
#include "ops/program.h"

namespace tally {

// The whole program: start-up, then the main menu, until the quit confirmation ends it (by
// throwing ProgramEnded).
[[noreturn]] void RunTallybook(Program& p);

}  // namespace tally

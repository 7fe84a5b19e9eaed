// SPDX-License-Identifier: MIT
#pragma once
#include "kit/kit.h"

namespace tally {

// Runs the command processor in the whole terminal, then redraws the background.
void ShellToDos(Kit& k);

}  // namespace tally

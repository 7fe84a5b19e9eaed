// SPDX-License-Identifier: MIT
#pragma once
#include "kit/kit.h"

namespace tally {

// The start-up box; waits for a key or a click.
void ShowCredits(Kit& k);
// Returns after a key press or a release of either mouse button.
void WaitKeyOrClick(Kit& k);

}  // namespace tally

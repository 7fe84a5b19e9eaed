// SPDX-License-Identifier: MIT
#pragma once
#include "kit/menu.h"
#include "ops/program.h"
#include "storage/color_schemes.h"

namespace tally {

// The Change Colors menu: an item a scheme row (storage/color_schemes.h), then the way out
// (no scheme).
const Menu<const SchemeRow*>& ColorMenu();

// The Change Colors screen: every choice is saved to the colour file and shown at once.
void ChangeColors(Program& p);

}  // namespace tally

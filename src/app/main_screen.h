// SPDX-License-Identifier: MIT
#pragma once
// The background every window sits on: frame, title row with clock and date, key hints and the
// collection-name field.
#include <string>

#include "kit/kit.h"

namespace tally {

inline constexpr const char* kTitle = "Tallybook v2.4";

void DrawMainScreen(Kit& k);
// The time of day for the title row: "09:30 am ", " 1:05 pm ", " 10:10 pm ".
std::string ClockText(Kit& k);
// Rewrites the clock and the date; what the periodic event runs.
void RefreshClock(Kit& k);

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// The colour schemes Change Colors offers, one row each, in the order of its menu. The first is
// the default, written where there is no colour file yet. To add a scheme, add its row here.
#include <array>

#include "machine/screen.h"

namespace tally {

struct SchemeRow {
    const char* name;
    ColorScheme colors;
};

inline constexpr auto kColorSchemes = std::to_array<SchemeRow>({
    {"Monochrome", {7, 0, 0, 7}},
    {"White over Blue", {15, 1, 0, 3}},
    {"Yellow over Blue", {14, 1, 15, 5}},
    {"White over Black", {15, 0, 15, 1}},
});

inline constexpr ColorScheme kDefaultScheme = kColorSchemes[0].colors;

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// How a cell is shown on a terminal without colours (or with NO_COLOR set): normal text plain,
// the highlight in reverse video, whatever the scheme's colour numbers are.
#include "machine/screen.h"

namespace tally {

struct MonochromeLook {
    bool bold = false;     // a bright foreground
    bool reverse = false;  // the highlight, or another colour on a background that is not black
    bool blank = false;    // the foreground is the background: nothing shows, as in colour
    bool operator==(const MonochromeLook&) const = default;
};

MonochromeLook LookWithoutColors(const Cell& cell, const ColorScheme& roles);

}  // namespace tally

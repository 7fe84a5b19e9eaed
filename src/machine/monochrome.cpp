// SPDX-License-Identifier: MIT
#include "machine/monochrome.h"

namespace tally {

MonochromeLook LookWithoutColors(const Cell& cell, const ColorScheme& roles) {
    // Colour numbers out of range (a colour file can hold anything) are folded in, as for colour.
    const int fg = cell.fg & 15;
    const int bg = cell.bg & 7;
    auto is = [&](int roleFg, int roleBg) { return fg == (roleFg & 15) && bg == (roleBg & 7); };
    MonochromeLook look;
    look.bold = fg >= 8;
    look.blank = fg == bg;
    // Brightness alone cannot tell the schemes' two roles apart ("Yellow over Blue" is bright
    // on dark in both), so the role decides, and only other colours go by their background.
    if (is(roles.normalFg, roles.normalBg)) {
        look.reverse = false;
    } else if (is(roles.highlightFg, roles.highlightBg)) {
        look.reverse = true;
    } else {
        look.reverse = bg != 0;
    }
    return look;
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// What each code page 437 byte is drawn as on this terminal: its Unicode glyph where the
// locale can show it, else the VT100's line drawing from the alternate character set, else
// plain ASCII.
#include <array>

namespace tally {

struct Glyphs {
    std::array<char32_t, 256> glyph{};
    std::array<bool, 256> alternate{};  // drawn from the alternate character set
};

// For the terminal whose entry curses has loaded, in the locale set.
Glyphs ChooseGlyphs();

}  // namespace tally

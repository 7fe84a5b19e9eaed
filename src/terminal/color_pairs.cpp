// SPDX-License-Identifier: MIT
#include "terminal/color_pairs.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "terminal/terminfo_probes.h"

namespace tally {

namespace {

// PC colour numbers 0 to 7 as curses colours; 8 to 15 are the same plus 8.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

void ColorPairs::SetUp() {
    mode_ = Mode::Mono;
    if (EnvironmentHas("NO_COLOR")) return;
    if (!has_colors() || start_color() == ERR || COLORS < 8 || COLOR_PAIRS < 64) return;
    // Pair 0 painted white on black, not in the terminal's own default colours.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    if (COLORS >= 16 && COLOR_PAIRS >= 1 + 16 * 8) {
        mode_ = Mode::Sixteen;
        for (int fg = 0; fg < 16; ++fg) {
            for (int bg = 0; bg < 8; ++bg) {
                init_pair(static_cast<short>(1 + fg * 8 + bg),
                          static_cast<short>(kCursesColor[fg & 7] + (fg & 8)), kCursesColor[bg]);
            }
        }
        return;
    }
    // Bright foregrounds are bold, so every foreground needs all eight backgrounds, the same
    // colour included (grey on black is bold black on black): 64 pairs, pair 0 among them when
    // there is no 64th free one.
    mode_ = Mode::Eight;
    pairZeroUsed_ = COLOR_PAIRS < 65;
    for (int fg = 0; fg < 8; ++fg) {
        for (int bg = 0; bg < 8; ++bg) {
            const short pair = EightColorPair(fg, bg);
            if (pair != 0) init_pair(pair, kCursesColor[fg], kCursesColor[bg]);
        }
    }
}

short ColorPairs::Pair(int fg, int bg, bool* bold) const {
    *bold = false;
    if (mode_ == Mode::Sixteen) return static_cast<short>(1 + fg * 8 + bg);
    *bold = fg >= 8;
    return EightColorPair(fg & 7, bg);
}

short ColorPairs::EightColorPair(int fg, int bg) const {
    const int index = fg * 8 + bg;
    if (!pairZeroUsed_) return static_cast<short>(index + 1);
    constexpr int kWhiteOnBlack = 7 * 8 + 0;
    if (index == kWhiteOnBlack) return 0;
    return static_cast<short>(index < kWhiteOnBlack ? index + 1 : index);
}

}  // namespace tally

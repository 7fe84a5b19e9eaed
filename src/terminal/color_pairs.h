// SPDX-License-Identifier: MIT
#pragma once
// The PC's sixteen foregrounds on eight backgrounds as curses colour pairs, in as many colours
// as the terminal has: sixteen, eight with bright foregrounds bold, or none.

namespace tally {

class ColorPairs {
  public:
    enum class Mode { Mono, Eight, Sixteen };

    // Starts curses' colours and defines the pairs; Mono where the terminal has too few, or
    // NO_COLOR is set.
    void SetUp();
    Mode mode() const { return mode_; }
    // The pair of a cell's colours (foreground 0 to 15, background 0 to 7), and whether its
    // foreground is drawn bold to be bright. Not for Mono.
    short Pair(int fg, int bg, bool* bold) const;

  private:
    short EightColorPair(int fg, int bg) const;

    Mode mode_ = Mode::Mono;
    bool pairZeroUsed_ = false;  // eight colours and only 64 pairs: pair 0 is white on black
};

}  // namespace tally

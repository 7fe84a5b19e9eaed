// SPDX-License-Identifier: MIT
#pragma once
// The shape of the terminal's cursor: the PC's is an underline (or a block, for a tall one),
// blinking; a terminal whose style can be set gets that instead of its own, and its own back
// when the program lends or leaves it.
#include <string>

namespace tally {

class CursorStyle {
  public:
    // How this terminal's style is set, from its entry and what it is known to understand.
    void SetUp();
    // The bytes that set the style for curs_set's mode (1 the underline, 2 the block); "" where
    // the style cannot be set. Sent after curs_set, whose cnorm may change the blinking.
    std::string Set(int mode);
    // The bytes that put the terminal's own style back, once after a Set.
    std::string Reset();

  private:
    std::string set_;  // a terminfo string with the style as its parameter, or ""
    std::string reset_;
    bool changed_ = false;  // the style set by the program, not yet reset
};

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// A small PC mouse driver, fed by the terminal's mouse reports and answering the driver's
// function calls in its registers. Positions are in eighths of a character cell.
#include <array>
#include <cstdint>

#include "mouse/mouse_report.h"

namespace tally {

class MouseDriver {
  public:
    // Whether a mouse can report at all; without one, the reset answers 0.
    void SetInstalled(bool installed) { installed_ = installed; }
    bool installed() const { return installed_; }

    // A report from the terminal: its position is taken before its button change. The
    // driver's pointer stays inside the ranges; the terminal's own pointer goes anywhere, and
    // presses and releases are recorded where it was, so that a caller can tell a click outside
    // its region (on the PC the two were always the same).
    void Feed(const MouseReport& report);

    // One driver function: AX selects it; the answers come back in the four registers.
    void Call(std::int16_t& ax, std::int16_t& bx, std::int16_t& cx, std::int16_t& dx);

    // How many function calls reached the driver, for tests that prove none did.
    int calls() const { return calls_; }

  private:
    struct ButtonCounts {
        int presses = 0, releases = 0;
        int pressX = 0, pressY = 0, releaseX = 0, releaseY = 0;
    };
    void MoveTo(int x, int y);
    void ResetState();

    bool installed_ = false;
    int x_ = 320, y_ = 96;
    int minX_ = 0, maxX_ = 632, minY_ = 0, maxY_ = 192;
    int motionX_ = 0, motionY_ = 0;
    int buttonsDown_ = 0;
    std::array<ButtonCounts, 3> buttons_{};
    int calls_ = 0;
};

}  // namespace tally

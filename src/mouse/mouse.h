// SPDX-License-Identifier: MIT
#pragma once
// The mouse gateway: MouseCall is the only way to the driver, and the nine operations below are
// built on it, each copying the answers it needs into the program-wide mouse variables.
#include <cstdint>

#include "mouse/mouse_driver.h"

namespace tally {

struct Mouse {
    explicit Mouse(MouseDriver& d) : driver(d) {}
    MouseDriver& driver;
    std::int16_t mousePresent = 0;
    std::int16_t mouseReleases = 0;
    // Where the queried button was last released, in driver units: in a terminal this can lie
    // outside the ranges the driver keeps its pointer in.
    std::int16_t mouseReleaseX = 0;
    std::int16_t mouseReleaseY = 0;
    std::int16_t mouseY = 0;
    std::int16_t mouseMotionY = 0;
};

void MouseCall(Mouse& mouse, std::int16_t& function, std::int16_t& bx, std::int16_t& cx,
               std::int16_t& dx);

void MouseReset(Mouse& mouse);
void MouseHide(Mouse& mouse);
void MouseSetPosition(Mouse& mouse, std::int16_t y, std::int16_t x);
void MouseSetXRange(Mouse& mouse, std::int16_t minimum, std::int16_t maximum);
void MouseSetYRange(Mouse& mouse, std::int16_t minimum, std::int16_t maximum);
void MouseClearClicks(Mouse& mouse);
void MouseReleaseInfo(Mouse& mouse, std::int16_t button);
void MousePoll(Mouse& mouse);
void MouseMotion(Mouse& mouse);

}  // namespace tally

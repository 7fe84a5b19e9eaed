// SPDX-License-Identifier: MIT
#include "mouse/mouse.h"

namespace tally {

// Turns mouse operations into driver calls on four registers and keeps the answers that are needed
// in Mouse. The operations go through Issue, which gives MouseCall its own copies to overwrite.
// MouseReset also puts the driver's ranges and position back to their defaults, so ranges have to
// be set after it.
void MouseCall(Mouse& mouse, std::int16_t& function, std::int16_t& bx, std::int16_t& cx,
               std::int16_t& dx) {
    mouse.driver.Call(function, bx, cx, dx);
}

namespace {
// One driver function with the given registers; the answers stay in the caller's copies.
struct Registers {
    std::int16_t ax, bx, cx, dx;
};
Registers Issue(Mouse& mouse, std::int16_t function, std::int16_t bx, std::int16_t cx,
                std::int16_t dx) {
    Registers r{function, bx, cx, dx};
    MouseCall(mouse, r.ax, r.bx, r.cx, r.dx);
    return r;
}
}  // namespace

void MouseReset(Mouse& mouse) {
    mouse.mousePresent = Issue(mouse, 0, 0, 0, 0).ax;
}

void MouseHide(Mouse& mouse) {
    Issue(mouse, 2, 0, 0, 0);
}

void MouseSetPosition(Mouse& mouse, std::int16_t y, std::int16_t x) {
    // X travels in CX and Y in DX, although y comes first in the parameters.
    Issue(mouse, 4, 0, x, y);
}

void MouseSetXRange(Mouse& mouse, std::int16_t minimum, std::int16_t maximum) {
    Issue(mouse, 7, 0, minimum, maximum);
}

void MouseSetYRange(Mouse& mouse, std::int16_t minimum, std::int16_t maximum) {
    Issue(mouse, 8, 0, minimum, maximum);
}

void MouseClearClicks(Mouse& mouse) {
    // Asking for a button's count also zeroes it in the driver, so the answers are dropped; this
    // covers buttons 0 and 1.
    Issue(mouse, 5, 0, 0, 0);
    Issue(mouse, 5, 1, 0, 0);
    Issue(mouse, 6, 0, 0, 0);
    Issue(mouse, 6, 1, 0, 0);
}

void MouseReleaseInfo(Mouse& mouse, std::int16_t button) {
    const Registers r = Issue(mouse, 6, button, 0, 0);
    mouse.mouseReleases = r.bx;
    mouse.mouseReleaseX = r.cx;
    mouse.mouseReleaseY = r.dx;
}

void MousePoll(Mouse& mouse) {
    mouse.mouseY = Issue(mouse, 3, 0, 0, 0).dx;
}

void MouseMotion(Mouse& mouse) {
    // The driver zeroes its motion counters on this call, so the value is the movement since they
    // were last zeroed.
    mouse.mouseMotionY = Issue(mouse, 11, 0, 0, 0).dx;
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "mouse/mouse_driver.h"

#include <algorithm>

namespace tally {

namespace {
std::int16_t Narrow(int value) {
    return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}
}  // namespace

void MouseDriver::ResetState() {
    x_ = 320;
    y_ = 96;
    minX_ = 0;
    maxX_ = 632;
    minY_ = 0;
    maxY_ = 192;
    motionX_ = motionY_ = 0;
    buttonsDown_ = 0;
    buttons_ = {};
}

void MouseDriver::MoveTo(int x, int y) {
    int newX = std::clamp(x, minX_, maxX_);
    int newY = std::clamp(y, minY_, maxY_);
    motionX_ += newX - x_;
    motionY_ += newY - y_;
    x_ = newX;
    y_ = newY;
}

void MouseDriver::Feed(const MouseReport& report) {
    if (!installed_) return;
    // Where the terminal's pointer really is, not held in the ranges.
    const int terminalX = report.column * 8;
    const int terminalY = report.row * 8;
    MoveTo(terminalX, terminalY);
    if (report.kind == MouseReport::Kind::Motion) return;
    if (report.button < 0 || report.button > 2) return;
    ButtonCounts& counts = buttons_[static_cast<std::size_t>(report.button)];
    int bit = 1 << report.button;
    if (report.kind == MouseReport::Kind::Press) {
        ++counts.presses;
        counts.pressX = terminalX;
        counts.pressY = terminalY;
        buttonsDown_ |= bit;
    } else {
        ++counts.releases;
        counts.releaseX = terminalX;
        counts.releaseY = terminalY;
        buttonsDown_ &= ~bit;
    }
}

void MouseDriver::Call(std::int16_t& ax, std::int16_t& bx, std::int16_t& cx, std::int16_t& dx) {
    ++calls_;
    if (!installed_) {
        // No driver answers: the registers come back as they went in, so a reset reads 0.
        return;
    }
    auto button = [&]() -> ButtonCounts* {
        if (bx < 0 || bx > 2) return nullptr;
        return &buttons_[static_cast<std::size_t>(bx)];
    };
    switch (ax) {
        case 0:  // reset and status
            ResetState();
            ax = -1;
            bx = 2;
            break;
        case 1:  // show pointer
        case 2:  // hide pointer: the pointer is never drawn here
            break;
        case 3:  // position and button status
            bx = Narrow(buttonsDown_);
            cx = Narrow(x_);
            dx = Narrow(y_);
            break;
        case 4: {  // set position
            int oldMotionX = motionX_, oldMotionY = motionY_;
            MoveTo(cx, dx);
            // Placing the pointer is not a motion of the mouse.
            motionX_ = oldMotionX;
            motionY_ = oldMotionY;
            break;
        }
        case 5:
        case 6: {  // press or release data for button BX
            const bool presses = ax == 5;
            ButtonCounts* counts = button();
            ax = Narrow(buttonsDown_);
            if (!counts) {
                bx = cx = dx = 0;
                break;
            }
            if (presses) {
                bx = Narrow(counts->presses);
                cx = Narrow(counts->pressX);
                dx = Narrow(counts->pressY);
                counts->presses = 0;
            } else {
                bx = Narrow(counts->releases);
                cx = Narrow(counts->releaseX);
                dx = Narrow(counts->releaseY);
                counts->releases = 0;
            }
            break;
        }
        case 7:
        case 8: {  // horizontal or vertical range
            int low = std::min<int>(cx, dx), high = std::max<int>(cx, dx);
            if (ax == 7) {
                minX_ = low;
                maxX_ = high;
            } else {
                minY_ = low;
                maxY_ = high;
            }
            int oldMotionX = motionX_, oldMotionY = motionY_;
            MoveTo(x_, y_);
            motionX_ = oldMotionX;
            motionY_ = oldMotionY;
            break;
        }
        case 11:  // motion counters
            cx = Narrow(motionX_);
            dx = Narrow(motionY_);
            motionX_ = motionY_ = 0;
            break;
        default:
            break;
    }
}

}  // namespace tally

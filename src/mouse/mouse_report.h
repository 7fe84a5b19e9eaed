// SPDX-License-Identifier: MIT
#pragma once
// One mouse report as a terminal sends it: a cell position and what the buttons did there.

namespace tally {

struct MouseReport {
    enum class Kind { Press, Release, Motion };
    int column = 0;  // from 0
    int row = 0;     // from 0
    Kind kind = Kind::Motion;
    int button = 0;  // 0 left, 1 right, 2 middle; for Motion, the button held or -1
    bool operator==(const MouseReport&) const = default;
};

}  // namespace tally

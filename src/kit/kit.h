// SPDX-License-Identifier: MIT
#pragma once
// The part of the program-wide state that the text-screen kit works with: the storage layer's
// part (the machine, the open collection's name and lock), the colour scheme, the key that ended
// the last field edit and the mouse variables.
#include <string>

#include "machine/machine.h"
#include "mouse/mouse.h"
#include "storage/storage.h"

namespace tally {

struct Kit : Storage {
    explicit Kit(Machine& m) : Storage(m), mouse(m.mouseDriver) {}
    Kit(const Kit&) = delete;
    Kit& operator=(const Kit&) = delete;

    ColorScheme colors;
    std::string lastKey;
    Mouse mouse;
};

}  // namespace tally

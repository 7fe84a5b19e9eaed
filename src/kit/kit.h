#pragma once
// The part of the program-wide state that the text-screen kit works with: the machine, the
// colour scheme, the open collection's name, the key that ended the last field edit and the
// mouse variables.
#include <cstdint>
#include <memory>
#include <string>

#include "machine/machine.h"
#include "mouse/mouse.h"

namespace tally {

struct Kit {
    explicit Kit(Machine& m) : machine(m), mouse(m.mouseDriver) {}
    Kit(const Kit&) = delete;
    Kit& operator=(const Kit&) = delete;

    Machine& machine;
    ColorScheme colors;
    std::string collectionName;
    // What keeps the open collection to this program alone (its one-writer lock, a data-layer
    // object the kit only holds); let go when the collection closes.
    std::shared_ptr<void> collectionLock;
    std::string lastKey;
    Mouse mouse;
};

}  // namespace tally

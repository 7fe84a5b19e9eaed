// SPDX-License-Identifier: MIT
#pragma once
// The part of the program-wide state that the storage layer works with: the machine (for its
// file table), the open collection's name and what keeps that collection to this program alone.
// The kit's state extends it, so every procedure above can hand its state down unchanged.
#include <memory>
#include <string>

#include "machine/machine.h"
#include "storage/collection_lock.h"

namespace tally {

struct Storage {
    explicit Storage(Machine& m) : machine(m) {}
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    Machine& machine;
    std::string collectionName;
    // The open collection's one-writer lock, let go when the collection closes; empty while none
    // is open or the collection is only read.
    std::shared_ptr<CollectionLock> collectionLock;
};

}  // namespace tally

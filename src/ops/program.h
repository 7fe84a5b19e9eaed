// SPDX-License-Identifier: MIT
#pragma once
// The program-wide state, one object: the kit's part (machine, colours, collection name,
// lastKey, mouse), the record buffers and the current record. The menus are fixed descriptions
// beside the screens that run them, and what a search finds is returned to its caller.
#include <cstdint>

#include "kit/kit.h"
#include "storage/record.h"

namespace tally {

struct Program : Kit {
    explicit Program(Machine& m) : Kit(m) {}

    CollectionRecord workRecord;
    CollectionRecord swapRecord;
    // Record numbers and counts are wider than 16 bits, so a file of any size is kept whole.
    // The record an operation works on: the browser's position, and the loop counter of the
    // total, delete and print. A pass over the file leaves it one past the last record it read,
    // as the record-by-record loops it stands for did: count + 1 after a search's scan, and
    // count + 2 after the total, which reads one record past the end. The browser sets it
    // afresh before it shows a record.
    std::int64_t currentRecord = 0;
    void LeaveCounterPast(std::int64_t lastRead) { currentRecord = lastRead + 1; }
};

}  // namespace tally

#pragma once
// The program-wide state, one object: the kit's part (machine, colours, collection name,
// lastKey, mouse) and the record buffers, positions and total. The menus are fixed
// descriptions beside the screens that run them, not state.
#include <cstdint>

#include "kit/kit.h"
#include "storage/record.h"

namespace tally {

struct Program : Kit {
    explicit Program(Machine& m) : Kit(m) {}

    CollectionRecord workRecord;
    CollectionRecord swapRecord;
    // Record numbers and counts are wider than 16 bits, so a file of any size is kept whole.
    std::int64_t currentRecord = 0;
    std::int64_t firstMatch = 0;
    std::int64_t lastMatch = 0;
    float totalPrice = 0;
};

}  // namespace tally

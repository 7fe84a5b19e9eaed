// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "kit/menu.h"
#include "ops/program.h"

namespace tally {

// The field menu under the title "Sort Records by".
const Menu<int>& SortFieldMenu();
// The Sort menu: sorts the open collection by the field chosen.
void SortMenu(Program& p);

// Sorts the open collection by field sortKey (1 to 10), then says so and waits for a key.
void SortRecords(Program& p, int sortKey);

// What a sort's progress left for its message: whether the box was drawn, and whether an Esc
// came once the sort could no longer be stopped (while the sorted file was being put in place,
// or after the last look at the keys).
struct SortProgress {
    bool shown = false;
    bool lateEsc = false;
};

// The sort itself, without the message: reads the records once, orders them in memory and,
// unless they were in order already, puts the sorted file in the collection's place as a
// delete does (the old version kept as the backup). Afterwards workRecord and swapRecord hold
// the last two records of the sorted file, the pair a final comparison looks at; with fewer
// than two records nothing is read and they keep what they held. A sort that lasts shows its
// progress, part by part (reading, ordering, writing, making the file durable, then saving);
// until the sorted file's rename begins, Esc stops it with OperationCancelled (kit/progress.h),
// before anything is changed, the collection and the buffers as they were.
SortProgress SortCollection(Program& p, int sortKey);

// The order of the records by field sortKey: element i is the index of the record that goes
// to place i. Ascending, and records with equal keys keep their relative order. Text keys are
// the whole field upper-cased (a to z only) and compared as unsigned bytes; the inventory
// number as stored; the price rounded to a whole number (ties to even) and limited to the
// 16-bit range, a price that is not a number counting as -32768, so it sorts first. `working`,
// when given, is called now and then with the share of the work done, from 0 to 1: a share
// that only grows and is 1 exactly when the order is complete (the work is counted in passes
// over the records, which are known in advance); what it throws ends the sort.
std::vector<std::uint32_t> SortedOrder(std::span<const RecordBytes> records, int sortKey,
                                       const std::function<void(double)>& working = {});

}  // namespace tally

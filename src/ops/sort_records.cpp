#include "ops/sort_records.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>

#include "data/collection_file.h"
#include "ui/box.h"
#include "ui/console.h"
#include "ui/numbers.h"

namespace tally {

namespace {

bool Is(const std::string& choice, const MenuItems& items, int item) {
    return choice == items[static_cast<std::size_t>(item - 1)];
}

// A price as a 16-bit key. One that rounds outside the range is held at its end rather than
// wrapped around to the other; one that is not a number has no place, so it is put first.
std::int16_t PriceKey(float price) {
    if (std::isnan(price)) return std::numeric_limits<std::int16_t>::min();
    const double rounded = RoundHalfEven(static_cast<double>(price));
    return static_cast<std::int16_t>(std::clamp(rounded, -32768.0, 32767.0));
}

template <typename Key>
std::vector<std::size_t> StableOrder(const std::vector<Key>& keys) {
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable, and ordered by strict less-than only: equal keys keep their order, as they do
    // when neighbours are exchanged only when the later one is less.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return order;
}

}  // namespace

std::vector<std::size_t> SortedOrder(const std::vector<CollectionRecord>& records, int sortKey) {
    if (sortKey >= 1 && sortKey <= kTextFieldCount) {
        // std::string compares its characters as unsigned bytes, the first difference
        // deciding; the fields of one number all have the same width.
        std::vector<std::string> keys;
        keys.reserve(records.size());
        for (const CollectionRecord& r : records) keys.push_back(UpperCase(FieldText(r, sortKey)));
        return StableOrder(keys);
    }
    std::vector<std::int16_t> keys;
    keys.reserve(records.size());
    for (const CollectionRecord& r : records) {
        keys.push_back(sortKey == kFieldCount ? PriceKey(r.price) : r.inventoryNo);
    }
    return StableOrder(keys);
}

void SortCollection(Program& p, int sortKey) {
    const std::int64_t n = RecordCount(p);
    if (n < 2) return;
    std::vector<CollectionRecord> records(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        GetRecord(p, kCollectionFile, i + 1, records[static_cast<std::size_t>(i)]);
    }
    const std::vector<std::size_t> order = SortedOrder(records, sortKey);

    bool written = false;
    for (std::size_t place = 0; place < order.size(); ++place) {
        if (order[place] == place) continue;
        PutRecord(p, kCollectionFile, static_cast<std::int64_t>(place) + 1, records[order[place]]);
        written = true;
    }
    // A file that was already in order is left as it was, not even touched on disk.
    if (written) p.machine.files.Flush(kCollectionFile);

    p.workRecord = records[order[order.size() - 2]];
    p.swapRecord = records[order[order.size() - 1]];
}

void SortRecords(Program& p, int sortKey) {
    SortCollection(p, sortKey);
    DrawBox(p, 9, 26, 13, 54, 1);
    PrintAt(p, 10, 34, "Records Sorted");
    PrintAt(p, 12, 28, "Press any key to continue");
    WaitKeyChar(p);
}

void SortMenu(Program& p) {
    for (;;) {
        const std::int64_t count = RecordCount(p);
        ShowKeyHints(p);
        HideCursor(p);
        if (count == 0) {
            ShowNoRecords(p);
            return;
        }
        DrawBox(p, 5, 29, 19, 50, 1);
        PrintAt(p, 6, 32, "Sort Records by");
        const std::string choice = RunMenu(p, p.fieldMenuItems, 8, 30, 18, 49);
        const MenuItems& items = p.fieldMenuItems;
        if (Is(choice, items, 11) || choice.empty()) return;
        for (int sortKey = 1; sortKey <= kFieldCount; ++sortKey) {
            if (Is(choice, items, sortKey)) {
                SortRecords(p, sortKey);
                break;
            }
        }
    }
}

}  // namespace tally

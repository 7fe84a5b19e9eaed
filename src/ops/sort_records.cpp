#include "ops/sort_records.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>

#include "data/collection_file.h"
#include "kit/box.h"
#include "kit/console.h"
#include "machine/numbers_and_text.h"

namespace tally {

namespace {

static_assert(sizeof(RecordBytes) == kRecordLength, "records lie back to back in a vector");

// Where a field starts in a record's bytes.
std::size_t FieldOffset(int field) {
    if (field >= 1 && field <= kTextFieldCount)
        return static_cast<std::size_t>(kTextOffsets[field - 1]);
    return static_cast<std::size_t>(field == kFieldCount ? kPriceOffset : kInventoryOffset);
}

// The stored price as a 16-bit key. One that rounds outside the range is held at its end rather
// than wrapped around to the other; one that is not a number has no place, so it is put first.
std::int16_t PriceKey(const RecordBytes& record) {
    const float price = StoredPrice(record.data());
    if (std::isnan(price)) return std::numeric_limits<std::int16_t>::min();
    const double rounded = RoundHalfEven(static_cast<double>(price));
    return static_cast<std::int16_t>(std::clamp(rounded, -32768.0, 32767.0));
}

}  // namespace

std::vector<std::size_t> SortedOrder(std::span<const RecordBytes> records, int sortKey) {
    // Each record's key leads with a number whose order is the key's order: for a text, its
    // first eight bytes upper-cased, big-endian; for a number, the key moved up by 32768. Only
    // texts that agree on those eight bytes need the rest of their bytes compared.
    struct Entry {
        std::uint64_t lead;
        std::size_t index;
    };
    const std::size_t at = FieldOffset(sortKey);
    const bool text = sortKey >= 1 && sortKey <= kTextFieldCount;
    const std::size_t width = text ? static_cast<std::size_t>(FieldWidth(sortKey)) : 0;
    const std::size_t leadWidth = std::min<std::size_t>(width, 8);
    const std::size_t restWidth = width - leadWidth;

    std::vector<std::uint8_t> rest(records.size() * restWidth);
    std::vector<Entry> entries(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::uint64_t lead = 0;
        if (text) {
            for (std::size_t c = 0; c < width; ++c) {
                const auto ch =
                    static_cast<std::uint8_t>(UpperChar(static_cast<char>(records[i][at + c])));
                if (c < leadWidth) {
                    lead |= static_cast<std::uint64_t>(ch) << (8 * (7 - c));
                } else {
                    rest[i * restWidth + c - leadWidth] = ch;
                }
            }
        } else {
            const std::int16_t key =
                sortKey == kFieldCount ? PriceKey(records[i]) : StoredInventory(records[i].data());
            lead = static_cast<std::uint64_t>(key + 32768);
        }
        entries[i] = Entry{lead, i};
    }

    // Stable, and ordered by strict less-than only: equal keys keep their order, as they do
    // when neighbours are exchanged only where the later one is less. memcmp compares the
    // rest as unsigned bytes; all keys of one field have the same width.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.lead != b.lead) return a.lead < b.lead;
        return restWidth != 0 &&
               std::memcmp(&rest[a.index * restWidth], &rest[b.index * restWidth], restWidth) < 0;
    });
    std::vector<std::size_t> order(records.size());
    for (std::size_t i = 0; i < entries.size(); ++i) order[i] = entries[i].index;
    return order;
}

void SortCollection(Program& p, int sortKey) {
    FileTable& files = p.machine.files;
    const std::int64_t n = RecordCount(p);
    if (n < 2) return;
    const auto count = static_cast<std::size_t>(n);
    std::vector<RecordBytes> records(count);
    files.GetRecords(kCollectionFile, 1, n, records.data());
    const std::vector<std::size_t> order = SortedOrder(records, sortKey);

    std::vector<RecordBytes> sorted(count);
    for (std::size_t place = 0; place < count; ++place) sorted[place] = records[order[place]];

    // Only the records whose place changed are written, each run of them in one go; a file
    // that was already in order is left as it was, not even touched on disk.
    bool written = false;
    for (std::size_t place = 0; place < count;) {
        if (order[place] == place) {
            ++place;
            continue;
        }
        std::size_t end = place;
        while (end < count && order[end] != end) ++end;
        files.PutRecords(kCollectionFile, static_cast<std::int64_t>(place) + 1,
                         static_cast<std::int64_t>(end - place), sorted[place].data());
        written = true;
        place = end;
    }
    if (written) files.Flush(kCollectionFile);

    p.workRecord = DecodeRecord(sorted[count - 2]);
    p.swapRecord = DecodeRecord(sorted[count - 1]);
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
        const std::int64_t count = StartRecordScreen(p);
        if (count == 0) return;
        DrawBox(p, 5, 29, 19, 50, 1);
        PrintAt(p, 6, 32, "Sort Records by");
        const std::string choice = RunMenu(p, p.fieldMenuItems, 8, 30, 18, 49);
        const MenuItems& items = p.fieldMenuItems;
        if (IsItem(choice, items, FieldItem::ExitToMainMenu) || choice.empty()) return;
        for (int sortKey = 1; sortKey <= kFieldCount; ++sortKey) {
            if (IsItem(choice, items, sortKey)) {
                SortRecords(p, sortKey);
                break;
            }
        }
    }
}

}  // namespace tally

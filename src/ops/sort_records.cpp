// SPDX-License-Identifier: MIT
#include "ops/sort_records.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "kit/box.h"
#include "kit/console.h"
#include "kit/progress.h"
#include "machine/files.h"
#include "machine/numbers_and_text.h"
#include "machine/service_error.h"
#include "ops/field_menu.h"
#include "ops/record_screen.h"
#include "storage/collection_file.h"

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

std::vector<std::uint32_t> SortedOrder(std::span<const RecordBytes> records, int sortKey,
                                       const std::function<void(double)>& working) {
    // Each record's key leads with a number whose order is the key's order: for a text, its
    // first eight bytes upper-cased, big-endian; for a number, the key moved up by 32768. Only
    // texts that agree on those eight bytes need the rest of their bytes compared, and those are
    // read from the records themselves. The entries and the order come to 16 bytes a record, a
    // seventh of the records they order.
    struct Entry {
        std::uint32_t leadHigh;
        std::uint32_t leadLow;
        std::uint32_t index;
    };
    if (records.size() > std::numeric_limits<std::uint32_t>::max())
        throw ServiceError("Too many records to sort");
    const std::size_t at = FieldOffset(sortKey);
    const bool text = sortKey >= 1 && sortKey <= kTextFieldCount;
    const std::size_t width = text ? static_cast<std::size_t>(FieldWidth(sortKey)) : 0;
    const std::size_t leadWidth = std::min<std::size_t>(width, 8);
    const auto upper = [](std::uint8_t ch) {
        return static_cast<std::uint8_t>(UpperChar(static_cast<char>(ch)));
    };

    // The keys are about a tenth of the work, the comparisons the rest: about n log2 n of them.
    constexpr std::size_t kEvery = std::size_t{1} << 16;
    const double n = static_cast<double>(records.size());
    const double comparisons = n * std::max(1.0, std::log2(n));
    std::vector<Entry> entries(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (working && i % kEvery == 0) working(0.1 * static_cast<double>(i) / n);
        std::uint64_t lead = 0;
        if (text) {
            for (std::size_t c = 0; c < leadWidth; ++c)
                lead |= static_cast<std::uint64_t>(upper(records[i][at + c])) << (8 * (7 - c));
        } else {
            const std::int16_t key =
                sortKey == kFieldCount ? PriceKey(records[i]) : StoredInventory(records[i].data());
            lead = static_cast<std::uint64_t>(key + 32768);
        }
        entries[i] = Entry{static_cast<std::uint32_t>(lead >> 32), static_cast<std::uint32_t>(lead),
                           static_cast<std::uint32_t>(i)};
    }

    // Equal keys keep their order, as they do when neighbours are exchanged only where the later
    // one is less: the index breaks every tie, so an unstable sort in place (which needs no
    // buffer beside the entries) gives the stable order. The rest of a text compares as
    // unsigned bytes.
    std::size_t compared = 0;
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (working && ++compared % kEvery == 0)
            working(0.1 + 0.9 * std::min(1.0, static_cast<double>(compared) / comparisons));
        if (a.leadHigh != b.leadHigh) return a.leadHigh < b.leadHigh;
        if (a.leadLow != b.leadLow) return a.leadLow < b.leadLow;
        for (std::size_t c = leadWidth; c < width; ++c) {
            const std::uint8_t x = upper(records[a.index][at + c]);
            const std::uint8_t y = upper(records[b.index][at + c]);
            if (x != y) return x < y;
        }
        return a.index < b.index;
    });
    std::vector<std::uint32_t> order(records.size());
    for (std::size_t i = 0; i < entries.size(); ++i) order[i] = entries[i].index;
    return order;
}

bool SortCollection(Program& p, int sortKey) {
    const std::int64_t n = RecordCount(p);
    if (n < 2) return false;
    const auto count = static_cast<std::size_t>(n);
    // The work in records' worth: reading them, ordering them (about four reads' worth) and
    // writing them.
    constexpr std::size_t kReadShare = 1, kOrderShare = 4, kWriteShare = 2;
    Progress progress(p, "Sorting Records", (kReadShare + kOrderShare + kWriteShare) * count);
    // One copy of the records, read straight into memory that is never zero-filled first, in
    // runs so that a long read shows how far it has got.
    const auto records = std::make_unique_for_overwrite<RecordBytes[]>(count);
    constexpr std::size_t kReadRun = std::size_t{1} << 16;
    for (std::size_t at = 0; at < count; at += kReadRun) {
        const std::size_t m = std::min(kReadRun, count - at);
        p.machine.files.GetRecords(kCollectionFile, static_cast<std::int64_t>(at) + 1,
                                   static_cast<std::int64_t>(m), records[at].data());
        progress.Update(kReadShare * (at + m));
    }
    const std::span<const RecordBytes> all(records.get(), count);
    const std::vector<std::uint32_t> order = SortedOrder(all, sortKey, [&](double share) {
        progress.Update(kReadShare * count +
                        static_cast<std::size_t>(share * static_cast<double>(kOrderShare * count)));
    });

    // A file that is already in order is left as it was, not even touched on disk. Any other is
    // written anew, streamed in sorted order through a bounded buffer, and put in the old one's
    // place with one rename: a failure, a kill or Esc at any moment leaves the old file or the
    // sorted one, whole.
    bool inOrder = true;
    for (std::size_t place = 0; place < count && inOrder; ++place) inOrder = order[place] == place;
    if (!inOrder) {
        ReplaceOpenCollection(p, [&](int fd) {
            constexpr std::size_t kRun = 512;
            const auto buffer = std::make_unique_for_overwrite<RecordBytes[]>(kRun);
            for (std::size_t place = 0; place < count; place += kRun) {
                const std::size_t m = std::min(kRun, count - place);
                for (std::size_t i = 0; i < m; ++i) buffer[i] = all[order[place + i]];
                WriteAll(fd, buffer.get(), m * kRecordLength, p.collectionName);
                progress.Update((kReadShare + kOrderShare) * count + kWriteShare * (place + m));
            }
            // A partial record at the end stays at the end, as it was.
            const auto tail = static_cast<std::size_t>(p.machine.files.FileLength(kCollectionFile) -
                                                       n * kRecordLength);
            if (tail > 0) {
                RecordBytes last{};
                p.machine.files.GetRecords(kCollectionFile, n + 1, 1, last.data());
                WriteAll(fd, last.data(), tail, p.collectionName);
            }
        });
    }

    p.workRecord = DecodeRecord(all[order[count - 2]]);
    p.swapRecord = DecodeRecord(all[order[count - 1]]);
    return progress.shown();
}

void SortRecords(Program& p, int sortKey) {
    try {
        // The message takes the place of a progress box, which is larger.
        if (SortCollection(p, sortKey)) ShowKeyHints(p);
    } catch (const OperationCancelled&) {
        ShowCancelled(p, "Sort Cancelled", "Nothing was changed.");
        return;
    }
    DrawBox(p, 9, 26, 13, 54, 1);
    PrintAt(p, 10, 34, "Records Sorted");
    PrintAt(p, 12, 28, "Press any key to continue");
    WaitKeyChar(p);
}

const Menu<int>& SortFieldMenu() {
    static const Menu<int> menu = FieldMenu("Sort Records by", 32);
    return menu;
}

void SortMenu(Program& p) {
    for (;;) {
        const std::int64_t count = StartRecordScreen(p);
        if (count == 0) return;
        const MenuAnswer<int> answer = RunMenu(p, SortFieldMenu());
        if (answer.Is(kLeaveFieldMenu) || answer.cancelled()) return;
        if (answer.item > 0) SortRecords(p, answer.choice);
    }
}

}  // namespace tally

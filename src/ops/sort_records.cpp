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
#include "machine/key_codes.h"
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
    // read from the records themselves.
    struct Entry {
        std::uint32_t leadHigh;
        std::uint32_t leadLow;
        std::uint32_t index;
    };
    if (records.size() > std::numeric_limits<std::uint32_t>::max())
        throw ServiceError("Too many records to sort");
    const std::size_t n = records.size();
    const std::size_t at = FieldOffset(sortKey);
    const bool text = sortKey >= 1 && sortKey <= kTextFieldCount;
    const std::size_t width = text ? static_cast<std::size_t>(FieldWidth(sortKey)) : 0;
    const std::size_t leadWidth = std::min<std::size_t>(width, 8);
    const auto upper = [](std::uint8_t ch) {
        return static_cast<std::uint8_t>(UpperChar(static_cast<char>(ch)));
    };
    // Equal keys keep their order, as they do when neighbours are exchanged only where the later
    // one is less: the index breaks every tie, so that no two entries are equal. The rest of a
    // text compares as unsigned bytes.
    const auto less = [&](const Entry& a, const Entry& b) {
        if (a.leadHigh != b.leadHigh) return a.leadHigh < b.leadHigh;
        if (a.leadLow != b.leadLow) return a.leadLow < b.leadLow;
        for (std::size_t c = leadWidth; c < width; ++c) {
            const std::uint8_t x = upper(records[a.index][at + c]);
            const std::uint8_t y = upper(records[b.index][at + c]);
            if (x != y) return x < y;
        }
        return a.index < b.index;
    };

    // The order is made in passes whose number is known before it starts, so that its share
    // done only grows and ends at 1: the keys (one pass), blocks of kBlock entries sorted where
    // they lie (counted as the log2 kBlock passes a merge would make of them), then the merges
    // of neighbouring runs, each pass doubling the runs' length.
    constexpr std::size_t kBlock = 4096;
    constexpr std::size_t kBlockPasses = 12;
    static_assert(std::size_t{1} << kBlockPasses == kBlock);
    std::size_t mergePasses = 0;
    for (std::size_t run = kBlock; run < n; run *= 2) ++mergePasses;
    const double units =
        static_cast<double>(n) * static_cast<double>(1 + kBlockPasses + mergePasses);
    constexpr std::size_t kEvery = std::size_t{1} << 16;
    std::size_t done = 0, nextTell = kEvery;
    const auto moved = [&](std::size_t count) {
        done += count;
        if (working && done >= nextTell) {
            nextTell = done + kEvery;
            working(std::min(1.0, static_cast<double>(done) / units));
        }
    };

    std::vector<Entry> entries(n);
    for (std::size_t i = 0; i < n; ++i) {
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
        moved(1);
    }
    for (std::size_t from = 0; from < n; from += kBlock) {
        const std::size_t to = std::min(n, from + kBlock);
        std::sort(entries.begin() + static_cast<std::ptrdiff_t>(from),
                  entries.begin() + static_cast<std::ptrdiff_t>(to), less);
        moved((to - from) * kBlockPasses);
    }

    // Two neighbouring runs merge where they lie, the shorter of them moved aside first, so that
    // the room beside the entries is half of them at most: 18 bytes a record at the most, the
    // order included, about a seventh of the records themselves.
    std::vector<Entry> aside(mergePasses > 0 ? (n + 1) / 2 : 0);
    Entry* const e = entries.data();
    for (std::size_t run = kBlock; run < n; run *= 2) {
        for (std::size_t from = 0; from < n; from += 2 * run) {
            const std::size_t middle = std::min(n, from + run);
            const std::size_t to = std::min(n, from + 2 * run);
            if (middle == to || !less(e[middle], e[middle - 1])) {
                moved(to - from);  // already in order
                continue;
            }
            // A long merge tells how far it has got on the way.
            std::size_t step = 0, told = 0;
            const auto tick = [&] {
                if (++step < kEvery) return;
                moved(step);
                told += step;
                step = 0;
            };
            if (middle - from <= to - middle) {
                // The left run aside, then the smaller front of both, from the front.
                Entry* left = aside.data();
                Entry* const leftEnd = std::copy(e + from, e + middle, left);
                Entry* right = e + middle;
                Entry* const rightEnd = e + to;
                Entry* out = e + from;
                while (left < leftEnd && right < rightEnd) {
                    *out++ = less(*right, *left) ? *right++ : *left++;
                    tick();
                }
                std::copy(left, leftEnd, out);  // the rest of the right run lies in place
            } else {
                // The right run aside, then the larger back of both, from the back.
                Entry* const rightBegin = aside.data();
                Entry* right = std::copy(e + middle, e + to, rightBegin);
                Entry* left = e + middle;
                Entry* const leftBegin = e + from;
                Entry* out = e + to;
                while (left > leftBegin && right > rightBegin) {
                    *--out = less(right[-1], left[-1]) ? *--left : *--right;
                    tick();
                }
                std::copy_backward(rightBegin, right, out);
            }
            moved(to - from - told);
        }
    }
    std::vector<Entry>().swap(aside);
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = entries[i].index;
    if (working) working(1.0);
    return order;
}

SortProgress SortCollection(Program& p, int sortKey) {
    const std::int64_t n = RecordCount(p);
    if (n < 2) return {};
    const auto count = static_cast<std::size_t>(n);
    // The parts weighed by the time they take: reading the records from the cache, ordering
    // them, writing them (to the cache) and waiting for the disk to have them.
    enum Part : std::size_t { kReading, kOrdering, kWriting, kSyncing };
    Progress progress(p, "Sorting Records",
                      {{"Reading", 1}, {"Ordering", 4}, {"Writing", 2}, {"Syncing", 3}});
    progress.Begin(kReading, count);
    // One copy of the records, read straight into memory that is never zero-filled first, in
    // runs so that a long read shows how far it has got.
    const auto records = std::make_unique_for_overwrite<RecordBytes[]>(count);
    constexpr std::size_t kReadRun = std::size_t{1} << 16;
    for (std::size_t at = 0; at < count; at += kReadRun) {
        const std::size_t m = std::min(kReadRun, count - at);
        p.machine.files.GetRecords(kCollectionFile, static_cast<std::int64_t>(at) + 1,
                                   static_cast<std::int64_t>(m), records[at].data());
        progress.Update(at + m);
    }
    const std::span<const RecordBytes> all(records.get(), count);
    constexpr std::uint64_t kShares = 1000000;
    progress.Begin(kOrdering, kShares);
    const std::vector<std::uint32_t> order = SortedOrder(all, sortKey, [&](double share) {
        progress.Update(static_cast<std::uint64_t>(share * kShares));
    });

    // A file that is already in order is left as it was, not even touched on disk. Any other is
    // written anew, streamed in sorted order through a bounded buffer, and put in the old one's
    // place with one rename: a failure, a kill or Esc at any moment before the rename leaves the
    // old file, and after it the sorted one, whole.
    bool inOrder = true;
    for (std::size_t place = 0; place < count && inOrder; ++place) inOrder = order[place] == place;
    if (!inOrder) {
        progress.Begin(kWriting, count);
        ReplaceSteps steps;
        steps.syncing = [&](std::uint64_t synced, std::uint64_t size) {
            progress.Begin(kSyncing, size);
            progress.Update(synced);
        };
        steps.keeping = [&] { progress.Keeping(); };
        ReplaceOpenCollection(
            p,
            [&](int fd) {
                constexpr std::size_t kRun = 512;
                const auto buffer = std::make_unique_for_overwrite<RecordBytes[]>(kRun);
                for (std::size_t place = 0; place < count; place += kRun) {
                    const std::size_t m = std::min(kRun, count - place);
                    for (std::size_t i = 0; i < m; ++i) buffer[i] = all[order[place + i]];
                    WriteAll(fd, buffer.get(), m * kRecordLength, p.collectionName);
                    progress.Update(place + m);
                }
                // A partial record at the end stays at the end, as it was.
                const auto tail = static_cast<std::size_t>(
                    p.machine.files.FileLength(kCollectionFile) - n * kRecordLength);
                if (tail > 0) {
                    RecordBytes last{};
                    p.machine.files.GetRecords(kCollectionFile, n + 1, 1, last.data());
                    WriteAll(fd, last.data(), tail, p.collectionName);
                }
            },
            steps);
    }

    p.workRecord = DecodeRecord(all[order[count - 2]]);
    p.swapRecord = DecodeRecord(all[order[count - 1]]);
    const bool lateEsc = progress.Finish();
    return {progress.shown(), lateEsc};
}

void SortRecords(Program& p, int sortKey) {
    SortProgress sorted;
    try {
        sorted = SortCollection(p, sortKey);
        // The message takes the place of a progress box, which is larger.
        if (sorted.shown) ShowKeyHints(p);
    } catch (const OperationCancelled&) {
        // Esc is read only once the box has shown, and the sort's box is taller than the message.
        ShowKeyHints(p);
        ShowCancelled(p, "Sort Cancelled", "Nothing was changed.");
        return;
    }
    // On a slow link the progress box can still be on its way to the terminal when the sort
    // ends, and what the user types at it then comes to this message, which they have not seen.
    // After a sort that showed its box the message stays until a key typed once the terminal
    // says it shows it; the keys before are dropped, and an Esc among them (the user meant to
    // stop the sort) brings the note that the sort was done first. A terminal that does not say
    // leaves only the Esc to tell: it brings the note too, and the next key closes it.
    if (!sorted.lateEsc) {
        DrawBox(p, 9, 26, 13, 54, 1);
        PrintAt(p, 10, 34, "Records Sorted");
        PrintAt(p, 12, 28, "Press any key to continue");
        if (!sorted.shown) {
            WaitKeyChar(p);
            return;
        }
        const ShownAnswer answer = p.machine.WaitUntilShown();
        if (!answer.escUnseen && (WaitKeyChar(p) != keys::kEsc || answer.shown)) return;
    }
    ShowKeyHints(p);
    DrawBox(p, 9, 26, 15, 54, 1);
    HideCursor(p);
    PrintAt(p, 10, 34, "Records Sorted");
    PrintAt(p, 12, 28, "The sort was done before");
    PrintAt(p, 13, 32, "the Esc arrived.");
    PrintAt(p, 14, 28, "Press any key to continue");
    p.machine.WaitUntilShown();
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

// SPDX-License-Identifier: MIT
#include "cli/find_scan.h"

#include <string.h>

#include <bit>
#include <charconv>
#include <cstring>
#include <limits>

#include "exchange/exchange_values.h"
#include "machine/numbers_and_text.h"
#include "search/case_fold.h"
#include "storage/record.h"

namespace tally {

namespace {

// Room for a number's display form in its slot.
constexpr std::size_t kNumberRoom = 24;
static_assert(kIntegerTextRoom <= kNumberRoom && kRealTextRoom <= kNumberRoom);

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHigh = kOnes * 0x80;
static_assert(std::endian::native == std::endian::little);

// The bytes folded by find's case rule, eight at a time where they are all ASCII (a to z become
// A to Z, which is what the rule does to ASCII), one at a time through the rule's table where
// they are not.
void Fold(const std::uint8_t* from, std::size_t size, char* to) {
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, from + i, 8);
        if ((word & kHigh) == 0) {
            // For bytes below 0x80 no sum carries into the next byte.
            const std::uint64_t atLeastA = word + kOnes * (0x80 - 'a');
            const std::uint64_t aboveZ = word + kOnes * (0x80 - 'z' - 1);
            const std::uint64_t small = atLeastA & ~aboveZ & kHigh;
            word -= small >> 2;  // 0x80 >> 2 is the 0x20 between the cases
            std::memcpy(to + i, &word, 8);
        } else {
            for (std::size_t k = i; k < i + 8; ++k)
                to[k] = FoldCase(static_cast<char>(from[k]), CaseRule::EveryLetter);
        }
    }
    for (; i < size; ++i) to[i] = FoldCase(static_cast<char>(from[i]), CaseRule::EveryLetter);
}

// A number's display form without its leading space, as the search sees it.
std::size_t NumberText(const char* shown, std::size_t size, char* to) {
    const std::size_t skip = size > 0 && shown[0] == ' ' ? 1 : 0;
    std::memcpy(to, shown + skip, size - skip);
    return size - skip;
}

// Whether the needle could lie in any number's display form: only when every character of it is
// one that such a form holds (folded as the search folds them). The forms of a few numbers of
// every kind give the alphabet; a needle with any other character ("doom") skips the numbers,
// their display forms never made.
bool NeedleFitsNumbers(const std::string& needle) {
    static const std::string alphabet = [] {
        std::string chars = "0123456789";
        for (const float value :
             {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
              -std::numeric_limits<float>::infinity(), -1.5e30f, 2.5e-30f, -0.125f, 1234567.0f}) {
            char shown[kRealTextRoom];
            chars.append(shown, RealTextTo(value, shown));
        }
        char shown[kIntegerTextRoom];
        chars.append(shown, IntegerTextTo(-1, shown));
        for (char& c : chars) c = FoldCase(c, CaseRule::EveryLetter);
        return chars;
    }();
    return needle.find_first_not_of(alphabet) == std::string::npos;
}

}  // namespace

FindScan::FindScan(std::string foldedNeedle, std::optional<int> column)
    : needle_(std::move(foldedNeedle)) {
    const bool numbers = NeedleFitsNumbers(needle_);
    for (int c = 0; c < kColumnCount; ++c) {
        if (column && *column != c) continue;
        const bool text = c >= kFirstTextColumn && c < kFirstTextColumn + kTextFieldCount;
        const std::size_t width =
            text ? static_cast<std::size_t>(kTextWidths[c - kFirstTextColumn]) : kNumberRoom;
        if (!text && !numbers) continue;
        if (c == kFirstTextColumn) textsSlot_ = slots_.size();
        slots_.push_back(Slot{c, stride_, width});
        stride_ += width;
    }
    allTexts_ = !column;
}

void FindScan::Lay(const std::uint8_t* record, std::int64_t recordNo, char* part,
                   std::uint8_t* lengths) {
    // The texts lie side by side in the record as in the buffer, so when all are searched they
    // are folded in one call.
    if (allTexts_) Fold(record, kInventoryOffset, part + slots_[textsSlot_].offset);
    for (std::size_t s = 0; s < slots_.size(); ++s) {
        const Slot& slot = slots_[s];
        char* to = part + slot.offset;
        if (slot.column == kRecordColumn) {
            lengths[s] =
                static_cast<std::uint8_t>(std::to_chars(to, to + kNumberRoom, recordNo).ptr - to);
        } else if (slot.column == kInventoryColumn) {
            char shown[kIntegerTextRoom];
            lengths[s] = static_cast<std::uint8_t>(
                NumberText(shown, IntegerTextTo(StoredInventory(record), shown), to));
        } else if (slot.column == kPriceColumn) {
            char shown[kRealTextRoom];
            const std::size_t length =
                NumberText(shown, RealTextTo(StoredPrice(record), shown), to);
            Fold(reinterpret_cast<const std::uint8_t*>(to), length, to);  // the E of 1E+07
            lengths[s] = static_cast<std::uint8_t>(length);
        } else if (!allTexts_) {
            Fold(record + kTextOffsets[slot.column - kFirstTextColumn], slot.width, to);
        }
    }
}

std::size_t FindScan::SlotLength(const std::uint8_t* record, std::size_t r, std::size_t s) const {
    const Slot& slot = slots_[s];
    const bool text = slot.column >= kFirstTextColumn && slot.column < kInventoryColumn;
    if (!text) return lengths_[r * slots_.size() + s];
    // A text's length without its padding, needed only for a hit.
    const std::uint8_t* bytes = record + kTextOffsets[slot.column - kFirstTextColumn];
    std::size_t length = slot.width;
    while (length > 0 && bytes[length - 1] == ' ') --length;
    return length;
}

const std::vector<std::size_t>& FindScan::Matches(const std::uint8_t* records, std::size_t count,
                                                  std::int64_t firstNo) {
    matches_.clear();
    if (slots_.empty()) return matches_;
    if (needle_.empty()) {
        for (std::size_t r = 0; r < count; ++r) matches_.push_back(r);
        return matches_;
    }
    buffer_.resize(count * stride_);
    lengths_.resize(count * slots_.size());
    for (std::size_t r = 0; r < count; ++r) {
        Lay(records + r * kRecordLength, firstNo + static_cast<std::int64_t>(r),
            buffer_.data() + r * stride_, lengths_.data() + r * slots_.size());
    }
    const char* const start = buffer_.data();
    const char* const end = start + buffer_.size();
    const char* from = start;
    while (from < end) {
        const void* hit =
            ::memmem(from, static_cast<std::size_t>(end - from), needle_.data(), needle_.size());
        if (!hit) break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - start);
        const std::size_t r = at / stride_;
        const std::size_t inPart = at % stride_;
        std::size_t s = 0;
        while (s + 1 < slots_.size() && slots_[s + 1].offset <= inPart) ++s;
        // A hit counts only inside one field's text: not in its padding, not across two fields.
        if (inPart + needle_.size() <=
            slots_[s].offset + SlotLength(records + r * kRecordLength, r, s)) {
            matches_.push_back(r);
            from = start + (r + 1) * stride_;  // one match is enough for a record
        } else {
            from = static_cast<const char*>(hit) + 1;
        }
    }
    return matches_;
}

}  // namespace tally

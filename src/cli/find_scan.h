// SPDX-License-Identifier: MIT
#pragma once
// The search of `find` over a run of stored records at once: the fields searched of every record
// of the run are folded by find's case rule and laid side by side in one buffer, the needle is
// looked for in the whole buffer with one search, and only a hit is mapped back to its record
// and checked to lie inside one field. Most records hold no hit, so most records cost the fold
// and a share of one search, nothing a field.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tally {

class FindScan {
  public:
    // `foldedNeedle` is folded already (FoldedNeedle); `column` the one column searched (see
    // ColumnName), nothing for all of them.
    FindScan(std::string foldedNeedle, std::optional<int> column);

    // The records of the run (`count` records of 117 bytes from `records`, numbered from
    // `firstNo`) that match, as indexes into the run, in order.
    const std::vector<std::size_t>& Matches(const std::uint8_t* records, std::size_t count,
                                            std::int64_t firstNo);

  private:
    struct Slot {
        int column;
        std::size_t offset;  // in a record's part of the buffer
        std::size_t width;
    };
    void Lay(const std::uint8_t* record, std::int64_t recordNo, char* part, std::uint8_t* lengths);
    // The length of slot s of record r of the run, its text without the padding.
    std::size_t SlotLength(const std::uint8_t* record, std::size_t r, std::size_t s) const;

    std::string needle_;
    std::vector<Slot> slots_;
    std::size_t stride_ = 0;
    bool allTexts_ = false;  // every text searched, so their slots lie as in the record
    std::size_t textsSlot_ = 0;
    std::vector<char> buffer_;
    std::vector<std::uint8_t> lengths_;  // each number slot's length, record by record
    std::vector<std::size_t> matches_;
};

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// Which binary32 values have a display form (RealText without its spaces, upper-cased) that
// begins with a given text, or equals it, decided from the value's bits. A search by price asks
// this of every record; writing out each price's display form would cost far more than the scan.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace tally {

class RealTextPrefix {
  public:
    // Matches nothing.
    RealTextPrefix() = default;
    // whole: the form must equal the text rather than begin with it.
    RealTextPrefix(const std::string& text, bool whole);

    bool Matches(float value) const {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        const std::uint32_t sign = bits >> 31;
        const std::uint32_t magnitude = bits & 0x7FFFFFFF;
        // Most keys hold at most one range of finite values of a sign: a finite, non-zero price
        // is then in it or not.
        if (single_[sign] && magnitude - 1 < 0x7F7FFFFF) {
            return magnitude >= only_[sign].low && magnitude <= only_[sign].high;
        }
        return Slow(bits);
    }

  private:
    struct Range {
        std::uint32_t low, high;  // magnitude bits, both included
    };
    bool Slow(std::uint32_t bits) const;
    void AddBody(const std::string& body, int sign);
    bool ReferenceMatch(float value) const;

    std::string text_;
    bool whole_ = false;
    bool every_ = false;
    bool zero_ = false, nan_ = false;
    bool inf_[2] = {false, false};
    // By sign bit: the finite magnitudes that match, sorted and apart.
    std::vector<Range> ranges_[2];
    // Magnitudes whose form is fixed or exponent by the count of their digits (about 1E-08 to
    // 0.01): rare as prices, so they are decided by writing the form out.
    std::uint32_t mixedLow_ = 1, mixedHigh_ = 0;
    bool mixedPossible_[2] = {false, false};
    // Per sign: whether the finite values that match are only_ (empty when low > high).
    bool single_[2] = {false, false};
    Range only_[2] = {{1, 0}, {1, 0}};
};

}  // namespace tally

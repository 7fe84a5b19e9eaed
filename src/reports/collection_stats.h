// SPDX-License-Identifier: MIT
#pragma once
// What is in a collection: the number of records and the total, mean and median price, for the
// whole and per group of a field's value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/record.h"

namespace tally {

enum class StatsGrouping { Type, Year, Decade, Company, DiskType, Video, Sound };

// "type", "year", "decade", "company", "disk_type", "video", "sound".
const char* StatsGroupingName(StatsGrouping grouping);
std::optional<StatsGrouping> ParseStatsGrouping(std::string_view name);
// The names in their order, for usage texts and option checks.
std::vector<std::string> StatsGroupingNames();

struct PriceFigures {
    std::int64_t count = 0;
    // Records whose price is not a number (NaN, an infinity): counted, but left out of the
    // value, which they would make meaningless.
    std::int64_t unpriced = 0;
    // Each price as the decimal it shows as (19.95, not binary32's 19.9500007...), summed in
    // double precision.
    double total = 0;
    std::optional<double> mean;    // none without a priced record
    std::optional<double> median;  // the middle price, or the mean of the two middle ones
};

struct StatsGroup {
    std::string label;  // UTF-8; "(empty)" for an empty field, "(not a year)" for a decade
    bool named = true;  // false for the two made-up labels
    PriceFigures figures;
};

struct CollectionStats {
    PriceFigures all;
    std::vector<StatsGroup> groups;  // by count, most first; then by value, then by label
};

inline constexpr const char* kEmptyGroup = "(empty)";
inline constexpr const char* kNotAYearGroup = "(not a year)";

CollectionStats CollectStats(const std::vector<CollectionRecord>& records,
                             std::optional<StatsGrouping> grouping);

// A price as the double of the shortest decimal that reads back as it.
double PriceValue(float price);

}  // namespace tally

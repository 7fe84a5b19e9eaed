// SPDX-License-Identifier: MIT
#pragma once
// What is in a collection: the number of records and the total, mean and median price, for the
// whole and per group of a field's value, in one pass over the stored records.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/money.h"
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
    // Each price as the decimal it shows as (19.95, not binary32's 19.9500007...), summed
    // exactly (machine/money.h).
    MoneySum sum;
    // What is shown: the value ("59.93"); the mean rounded to `meanPlaces` ("19.98"), the
    // median; both empty without a priced record.
    std::string valueText = "0";
    std::string meanText;
    std::string medianText;
    int meanPlaces = 2;  // the same for the whole and every group of one report
    // The same figures as doubles, for bars and charts.
    double total = 0;
    std::optional<double> mean;    // none without a priced record
    std::optional<double> median;  // the middle price, or the midpoint of the two middle ones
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

// Whether the medians are wanted: they keep each finite price, 4 bytes a record; without them
// the figures take memory by the group, not by the record.
enum class StatsMedians { Keep, Skip };

// The figures of records fed a block at a time in their stored form, in one pass: a record's
// price and its group's field are read in place, nothing else of it.
//
//     StatsAccumulator stats(StatsGrouping::Year);
//     while (reader.NextRun(run, count)) stats.Feed(run, count);
//     const CollectionStats figures = stats.Finish();
class StatsAccumulator {
  public:
    // `expectedRecords`, when known, lets the prices be kept without room to spare.
    explicit StatsAccumulator(std::optional<StatsGrouping> grouping,
                              StatsMedians medians = StatsMedians::Keep,
                              std::int64_t expectedRecords = 0);
    ~StatsAccumulator();
    StatsAccumulator(const StatsAccumulator&) = delete;
    StatsAccumulator& operator=(const StatsAccumulator&) = delete;

    // `count` whole records of kRecordLength bytes each, one after the other.
    void Feed(const std::uint8_t* records, std::size_t count);
    // One record, as the full-screen program or a test holds it.
    void Feed(const CollectionRecord& record);
    // The figures of every record fed; the accumulator is spent afterwards.
    CollectionStats Finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The figures of records held in memory.
CollectionStats CollectStats(const std::vector<CollectionRecord>& records,
                             std::optional<StatsGrouping> grouping);

}  // namespace tally

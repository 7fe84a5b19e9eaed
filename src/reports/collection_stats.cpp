// SPDX-License-Identifier: MIT
#include "reports/collection_stats.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>

#include "machine/cp437.h"
#include "machine/numbers_and_text.h"

namespace tally {

namespace {

constexpr std::array<const char*, 7> kNames = {"type",      "year",  "decade", "company",
                                               "disk_type", "video", "sound"};

// The record field a grouping reads.
int FieldOf(StatsGrouping grouping) {
    switch (grouping) {
        case StatsGrouping::Type:
            return 3;
        case StatsGrouping::Year:
        case StatsGrouping::Decade:
            return 4;
        case StatsGrouping::Company:
            return 2;
        case StatsGrouping::DiskType:
            return 6;
        case StatsGrouping::Video:
            return 7;
        case StatsGrouping::Sound:
            return 8;
    }
    return 3;
}

// The group of a record, and whether it is a value of the field itself.
std::pair<std::string, bool> GroupOf(const CollectionRecord& record, StatsGrouping grouping) {
    const std::string_view text = TrimSpaces(FieldText(record, FieldOf(grouping)));
    if (text.empty()) return {kEmptyGroup, false};
    if (grouping == StatsGrouping::Decade) {
        const bool year = text.size() == 4 && std::all_of(text.begin(), text.end(), [](char c) {
                              return c >= '0' && c <= '9';
                          });
        if (!year) return {kNotAYearGroup, false};
        return {std::string(text.substr(0, 3)) + "0s", true};
    }
    return {Cp437ToUtf8(std::string(text)), true};
}

// Sums and the median of a set of prices.
class PriceTally {
  public:
    void Add(float price) {
        ++count_;
        if (!std::isfinite(price)) {
            ++unpriced_;
            return;
        }
        const double value = PriceValue(price);
        values_.push_back(value);
        // Neumaier's summation: the total does not drift over thousands of records.
        const double t = sum_ + value;
        compensation_ +=
            std::abs(sum_) >= std::abs(value) ? (sum_ - t) + value : (value - t) + sum_;
        sum_ = t;
    }

    PriceFigures Figures() {
        PriceFigures f;
        f.count = count_;
        f.unpriced = unpriced_;
        f.total = sum_ + compensation_;
        if (values_.empty()) return f;
        const std::size_t n = values_.size();
        f.mean = f.total / static_cast<double>(n);
        std::nth_element(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(n / 2),
                         values_.end());
        const double upper = values_[n / 2];
        if (n % 2 == 1) {
            f.median = upper;
        } else {
            const double lower = *std::max_element(
                values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(n / 2));
            f.median = lower / 2 + upper / 2;
        }
        return f;
    }

  private:
    std::int64_t count_ = 0;
    std::int64_t unpriced_ = 0;
    double sum_ = 0;
    double compensation_ = 0;
    std::vector<double> values_;
};

}  // namespace

const char* StatsGroupingName(StatsGrouping grouping) {
    return kNames[static_cast<std::size_t>(grouping)];
}

std::optional<StatsGrouping> ParseStatsGrouping(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (UpperCase(std::string(name)) == UpperCase(kNames[i]))
            return static_cast<StatsGrouping>(i);
    }
    return std::nullopt;
}

std::vector<std::string> StatsGroupingNames() {
    return {kNames.begin(), kNames.end()};
}

double PriceValue(float price) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, price);
    double value = 0;
    std::from_chars(text, written.ptr, value);
    return value;
}

CollectionStats CollectStats(const std::vector<CollectionRecord>& records,
                             std::optional<StatsGrouping> grouping) {
    CollectionStats stats;
    PriceTally all;
    std::map<std::pair<std::string, bool>, PriceTally> groups;
    for (const CollectionRecord& record : records) {
        all.Add(record.price);
        if (grouping) groups[GroupOf(record, *grouping)].Add(record.price);
    }
    stats.all = all.Figures();
    for (auto& [key, tally] : groups)
        stats.groups.push_back({key.first, key.second, tally.Figures()});
    std::stable_sort(stats.groups.begin(), stats.groups.end(),
                     [](const StatsGroup& a, const StatsGroup& b) {
                         if (a.figures.count != b.figures.count)
                             return a.figures.count > b.figures.count;
                         return a.figures.total > b.figures.total;
                     });
    return stats;
}

}  // namespace tally

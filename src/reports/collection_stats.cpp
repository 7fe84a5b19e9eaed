// SPDX-License-Identifier: MIT
#include "reports/collection_stats.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <string_view>
#include <unordered_map>

#include "machine/cp437.h"
#include "machine/numbers_and_text.h"

namespace tally {

namespace {

// Gathers records into one tally per distinct field text, or a single tally when no grouping is
// asked for, and turns the tallies into counts, totals, means and medians. Feed looks up a
// record's tally through State::GroupOf, adds the price to its sum and, if medians are wanted,
// puts finite prices in a PriceStore shared by the groups. Finish merges the tallies into the
// whole, takes the mean's decimal places from that whole, works out the figures of each group and
// sorts the groups. It then swaps in an empty state, so it has to be the last call.
constexpr std::array<const char*, 7> kNames = {"type",      "year",  "decade", "company",
                                               "disk_type", "video", "sound"};

// The record field a grouping reads.
int FieldOf(StatsGrouping grouping) {
    // Year and Decade read the same field; GroupOf later cuts a decade's text down to its first
    // three digits.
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

// Prices in an order of their bits that is the order of their values (-0 just below +0).
std::uint32_t OrderKey(float price) {
    // A negative float's bits grow with its magnitude, so they are all inverted; a positive one
    // only gets its top bit set, which puts it above the negatives. So -2 (0xC0000000) becomes
    // 0x3FFFFFFF, -1 (0xBF800000) becomes 0x407FFFFF and 1 (0x3F800000) becomes 0xBF800000.
    const auto bits = std::bit_cast<std::uint32_t>(price);
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

float FromOrderKey(std::uint32_t key) {
    // Undoes OrderKey: a key with its top bit set came from a price without a sign bit, any other
    // from an inverted negative one.
    return std::bit_cast<float>(key & 0x80000000u ? key & 0x7FFFFFFFu : ~key);
}

// The finite prices of every group, 4 bytes each, in blocks of kBlock from slabs shared by all
// groups: a group's last block may be part full, nothing else is spare.
class PriceStore {
  public:
    static constexpr std::size_t kBlock = 64;
    static constexpr std::size_t kSlab = 16384;  // blocks: 4 MiB

    // Block ids in the order they were filled, and the number of prices; every block before the
    // last is full, which Runs relies on.
    struct List {
        std::vector<std::uint32_t> blocks;
        std::size_t size = 0;
    };

    void Add(List& list, float price) {
        // A multiple of kBlock means there is no block yet or the last one is full: the 1st and
        // the 65th price each start a new block.
        if (list.size % kBlock == 0) list.blocks.push_back(NewBlock());
        Block(list.blocks.back())[list.size % kBlock] = price;
        ++list.size;
    }

    // Calls `f` with each run of a list's prices.
    template <typename F>
    void Runs(const List& list, F&& f) const {
        for (std::size_t b = 0; b < list.blocks.size(); ++b) {
            // 150 prices lie in three blocks and come as runs of 64, 64 and 150 - 128 = 22.
            const std::size_t n = b + 1 < list.blocks.size() ? kBlock : list.size - b * kBlock;
            f(Block(list.blocks[b]), n);
        }
    }

  private:
    std::uint32_t NewBlock() {
        if (used_ == slabs_.size() * kSlab) {
            // Left unset: the pages of a slab are taken only as its blocks are filled.
            slabs_.push_back(std::unique_ptr<float[]>(new float[kSlab * kBlock]));
        }
        return static_cast<std::uint32_t>(used_++);
    }
    float* Block(std::uint32_t id) const {
        // Block 16385 is block 1 of slab 1, so it starts 64 floats in. Growing slabs_ moves only
        // the owning pointers, so the prices stay where they are.
        return slabs_[id / kSlab].get() + static_cast<std::size_t>(id % kSlab) * kBlock;
    }

    std::vector<std::unique_ptr<float[]>> slabs_;
    std::size_t used_ = 0;
};

// The k-th smallest (from 0) of the prices of some lists: a radix selection, two passes over
// them with 65536 counters, so that no copy of the prices is made.
float SelectPrice(const PriceStore& store, const std::vector<const PriceStore::List*>& lists,
                  std::uint64_t k, std::vector<std::uint64_t>& counts) {
    // The first pass counts prices by the upper 16 bits of their order key. k must be below the
    // number of prices, or the search through the counters would run off their end.
    counts.assign(65536, 0);
    for (const PriceStore::List* list : lists) {
        store.Runs(*list, [&](const float* run, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) ++counts[OrderKey(run[i]) >> 16];
        });
    }
    // Skips whole buckets until k falls inside one, leaving k as the rank within it: with counts 3
    // and 5, k = 4 passes the first and becomes 1 in the second.
    std::uint32_t high = 0;
    while (k >= counts[high]) k -= counts[high++];
    counts.assign(65536, 0);
    for (const PriceStore::List* list : lists) {
        store.Runs(*list, [&](const float* run, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t key = OrderKey(run[i]);
                // Only prices in the chosen bucket matter now; their lower 16 bits tell them
                // apart, and the same walk then completes the key.
                if (key >> 16 == high) ++counts[key & 0xFFFF];
            }
        });
    }
    std::uint32_t low = 0;
    while (k >= counts[low]) k -= counts[low++];
    return FromOrderKey(high << 16 | low);
}

// The median's text and value from the middle prices of some lists holding `n` in all.
void Median(const PriceStore& store, const std::vector<const PriceStore::List*>& lists,
            std::uint64_t n, std::vector<float>& scratch, std::vector<std::uint64_t>& counts,
            PriceFigures& f) {
    // Without prices the text stays empty and the median unset.
    if (n == 0) return;
    float lower = 0, upper = 0;
    if (n <= 65536) {
        // Few: copied and partly sorted.
        scratch.clear();
        for (const PriceStore::List* list : lists)
            store.Runs(*list, [&](const float* run, std::size_t m) {
                scratch.insert(scratch.end(), run, run + m);
            });
        auto by = [](float a, float b) { return OrderKey(a) < OrderKey(b); };
        const auto middle = scratch.begin() + static_cast<std::ptrdiff_t>(n / 2);
        // Afterwards nothing before `middle` is greater than it, so the largest of that part is
        // the price one rank below. For n = 6 the two middle prices have ranks 3 and 2; for n = 5
        // rank 2 serves as both.
        std::nth_element(scratch.begin(), middle, scratch.end(), by);
        upper = *middle;
        lower = n % 2 ? upper : *std::max_element(scratch.begin(), middle, by);
    } else {
        upper = SelectPrice(store, lists, n / 2, counts);
        lower = n % 2 ? upper : SelectPrice(store, lists, n / 2 - 1, counts);
    }
    f.medianText = MedianText(lower, upper);
    // Read back from the text, so the number and the text shown agree.
    f.median = std::strtod(f.medianText.c_str(), nullptr);
}

struct Tally {
    std::int64_t count = 0;
    MoneySum sum;
    PriceStore::List prices;
};

}  // namespace

struct StatsAccumulator::State {
    std::optional<StatsGrouping> grouping;
    bool medians = true;
    int offset = 0, width = 0;
    PriceStore store;
    // The groups in the order they were met; found by their field's stored text (trimmed), the
    // views pointing into `keys`, which never move.
    std::deque<Tally> tallies;
    // A deque, because adding at its end leaves existing strings in place; a short string may hold
    // its characters inside itself, so moving it would break the views.
    std::deque<std::string> keys;
    // Kept in step with `tallies`: the label at i belongs to the tally at i. Without a grouping it
    // stays empty.
    std::vector<std::pair<std::string, bool>> labels;
    std::unordered_map<std::string_view, std::size_t> index;
    // SIZE_MAX marks a group not met yet. These two are kept out of `index`, so a field whose text
    // really is "(empty)" gets a group of its own.
    std::size_t empty = SIZE_MAX, notAYear = SIZE_MAX;
    // The last group met, which the next record is often in too.
    std::string_view lastKey;
    // Points into `tallies`, whose elements also stay in place as groups are added.
    Tally* last = nullptr;

    Tally& Make(std::size_t& slot, std::string label, bool named) {
        // The slot is set before the tally is added, so it is the new tally's index.
        slot = tallies.size();
        labels.emplace_back(std::move(label), named);
        return tallies.emplace_back();
    }

    Tally& GroupOf(const std::uint8_t* record) {
        if (!grouping) return tallies.front();
        std::string_view text(reinterpret_cast<const char*>(record) + offset,
                              static_cast<std::size_t>(width));
        text = TrimSpaces(text);
        if (text.empty()) {
            if (empty == SIZE_MAX) return Make(empty, kEmptyGroup, false);
            return tallies[empty];
        }
        if (*grouping == StatsGrouping::Decade) {
            // Only four digits make a year: "1987" is cut to "198" and labelled "1980s", while
            // "198?" goes to the not-a-year group.
            const bool year = text.size() == 4 && std::all_of(text.begin(), text.end(), [](char c) {
                                  return c >= '0' && c <= '9';
                              });
            if (!year) {
                if (notAYear == SIZE_MAX) return Make(notAYear, kNotAYearGroup, false);
                return tallies[notAYear];
            }
            text = text.substr(0, 3);
        }
        if (last && text == lastKey) return *last;
        auto found = index.find(text);
        if (found == index.end()) {
            const std::string& key = keys.emplace_back(text);
            std::string label = Cp437ToUtf8(key);
            if (*grouping == StatsGrouping::Decade) label += "0s";
            std::size_t slot = 0;
            Make(slot, std::move(label), true);
            // The view is made from the stored key, not from `text`, which points into the
            // caller's record and may not outlive this call. The same holds for lastKey below.
            found = index.emplace(key, slot).first;
        }
        lastKey = found->first;
        last = &tallies[found->second];
        return *last;
    }
};

const char* StatsGroupingName(StatsGrouping grouping) {
    // The enum value is the index, so kNames must keep the order of the enum's members.
    return kNames[static_cast<std::size_t>(grouping)];
}

std::optional<StatsGrouping> ParseStatsGrouping(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        // Both sides are upper-cased, so "Year" and "YEAR" match as well.
        if (UpperCase(std::string(name)) == UpperCase(kNames[i]))
            return static_cast<StatsGrouping>(i);
    }
    return std::nullopt;
}

std::vector<std::string> StatsGroupingNames() {
    return {kNames.begin(), kNames.end()};
}

StatsAccumulator::StatsAccumulator(std::optional<StatsGrouping> grouping, StatsMedians medians,
                                   std::int64_t expectedRecords)
    : state_(std::make_unique<State>()) {
    state_->grouping = grouping;
    state_->medians = medians == StatsMedians::Keep;
    if (grouping) {
        const int field = FieldOf(*grouping);
        // Fields are numbered from 1 and the tables from 0.
        state_->offset = kTextOffsets[field - 1];
        state_->width = kTextWidths[field - 1];
    } else {
        // Made ahead because GroupOf returns the front tally without checking that there is one.
        state_->tallies.emplace_back();
        if (expectedRecords > 0 && state_->medians) {
            // Reserves block ids only, not prices: 1000 records give 1000 / 64 + 1 = 16.
            state_->tallies.front().prices.blocks.reserve(
                static_cast<std::size_t>(expectedRecords) / PriceStore::kBlock + 1);
        }
    }
}

// Defined here, where State is complete, as unique_ptr needs that to delete it.
StatsAccumulator::~StatsAccumulator() = default;

void StatsAccumulator::Feed(const std::uint8_t* records, std::size_t count) {
    State& s = *state_;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* record = records + i * kRecordLength;
        const float price = StoredPrice(record);
        Tally& t = s.GroupOf(record);
        ++t.count;
        t.sum.Add(price);
        // A price that isn't finite still reaches the count and the sum, but has no place in the
        // median's ranking.
        if (s.medians && std::isfinite(price)) s.store.Add(t.prices, price);
    }
}

void StatsAccumulator::Feed(const CollectionRecord& record) {
    const RecordBytes bytes = EncodeRecord(record);
    Feed(bytes.data(), 1);
}

CollectionStats StatsAccumulator::Finish() {
    State& s = *state_;
    CollectionStats stats;
    std::vector<float> scratch;
    std::vector<std::uint64_t> counts;
    std::vector<const PriceStore::List*> every;
    Tally whole;
    for (const Tally& t : s.tallies) {
        whole.count += t.count;
        whole.sum.Add(t.sum);
        // The whole's median runs over the groups' own lists, so no second set of prices is
        // stored.
        every.push_back(&t.prices);
    }
    // Taken from the whole before any figures are made, so every mean is rounded alike.
    const int places = MeanPlaces(whole.sum);
    auto figures = [&](const Tally& t, const std::vector<const PriceStore::List*>& lists) {
        PriceFigures f;
        f.count = t.count;
        f.unpriced = t.sum.unpriced();
        f.sum = t.sum;
        f.valueText = SumText(t.sum);
        f.total = t.sum.value();
        f.meanPlaces = places;
        if (t.sum.priced() > 0) {
            f.meanText = MeanText(t.sum, places);
            f.mean = std::strtod(f.meanText.c_str(), nullptr);
            if (s.medians)
                Median(s.store, lists, static_cast<std::uint64_t>(t.sum.priced()), scratch, counts,
                       f);
        }
        return f;
    };
    stats.all = figures(whole, every);
    if (s.grouping) {
        // In the order of their labels first, so that groups alike in count and value come
        // by label.
        std::map<std::pair<std::string, bool>, std::size_t> byLabel;
        // The flag is part of the key, so a made-up label and a field with the same text remain
        // two entries.
        for (std::size_t i = 0; i < s.labels.size(); ++i) byLabel.emplace(s.labels[i], i);
        for (const auto& [label, i] : byLabel)
            stats.groups.push_back(
                {label.first, label.second, figures(s.tallies[i], {&s.tallies[i].prices})});
        // Stability keeps the label order from the map wherever count and value are both equal.
        std::stable_sort(stats.groups.begin(), stats.groups.end(),
                         [](const StatsGroup& a, const StatsGroup& b) {
                             if (a.figures.count != b.figures.count)
                                 return a.figures.count > b.figures.count;
                             return a.figures.sum.Compare(b.figures.sum) > 0;
                         });
    }
    // Frees the stored prices. The new state has no grouping and no tally, so nothing may be fed
    // after this.
    state_ = std::make_unique<State>();
    return stats;
}

CollectionStats CollectStats(const std::vector<CollectionRecord>& records,
                             std::optional<StatsGrouping> grouping) {
    // The record count helps only without a grouping, where one list takes all the prices.
    StatsAccumulator stats(grouping, StatsMedians::Keep, static_cast<std::int64_t>(records.size()));
    for (const CollectionRecord& record : records) stats.Feed(record);
    return stats.Finish();
}

}  // namespace tally

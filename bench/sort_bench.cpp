// SPDX-License-Identifier: MIT
// The sort of a full collection by name and by price, and the in-memory sort beside the bubble
// sort on the file that it replaced, over the same records.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "machine/numbers_and_text.h"
#include "ops/sort_records.h"
#include "storage/collection_file.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

constexpr int kNameKey = 1;
constexpr int kPriceKey = 10;

// A shuffled collection, the same on every run: names of a few letters, so that some repeat,
// and prices with cents.
std::vector<std::uint8_t> ShuffledCollection(int count) {
    std::mt19937 rng(1994);
    std::uniform_int_distribution<int> letter('A', 'z');
    std::uniform_int_distribution<int> cents(0, 99999);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(count) * kRecordLength);
    for (int i = 0; i < count; ++i) {
        std::string name;
        for (int c = 0; c < 6; ++c) name += static_cast<char>(letter(rng));
        const RecordBytes record =
            EncodeRecord(MakeRecord(name, i % 32767, static_cast<float>(cents(rng)) / 100));
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

// The sort as it was first done, for a text key: n(n-1)/2 comparisons on the file, each after
// two reads.
void BubbleSortOnFile(Program& p, int sortKey) {
    const std::int64_t n = RecordCount(p);
    for (std::int64_t i = 1; i < n; ++i) {
        for (std::int64_t j = n; j >= i + 1; --j) {
            GetRecord(p, kCollectionFile, j, p.swapRecord);
            GetRecord(p, kCollectionFile, j - 1, p.workRecord);
            if (UpperCase(FieldText(p.swapRecord, sortKey)) <
                UpperCase(FieldText(p.workRecord, sortKey))) {
                PutRecord(p, kCollectionFile, j, p.workRecord);
                PutRecord(p, kCollectionFile, j - 1, p.swapRecord);
            }
        }
    }
}

// Each iteration sorts the same shuffled file; putting it back is not timed.
template <typename Sort>
void RunSort(benchmark::State& state, int count, int sortKey, Sort sort) {
    const std::string name = "C";
    Harness h;
    const std::vector<std::uint8_t> shuffled = ShuffledCollection(count);
    WriteBytes(name, shuffled);
    h.p.collectionName = name;
    h.machine.files.OpenRandom(name, kCollectionFile, kRecordLength);
    for (auto _ : state) {
        state.PauseTiming();
        WriteBytes(name, shuffled);
        state.ResumeTiming();
        sort(h.p, sortKey);
    }
    state.counters["records"] = count;
}

void BM_SortFullCollectionByName(benchmark::State& state) {
    RunSort(state, 32767, kNameKey, SortCollection);
}
void BM_SortFullCollectionByPrice(benchmark::State& state) {
    RunSort(state, 32767, kPriceKey, SortCollection);
}
void BM_SortMillionByName(benchmark::State& state) {
    RunSort(state, 1000000, kNameKey, SortCollection);
}
void BM_Sort2000ByName(benchmark::State& state) {
    RunSort(state, 2000, kNameKey, SortCollection);
}
void BM_BubbleSortOnFile2000ByName(benchmark::State& state) {
    RunSort(state, 2000, kNameKey, BubbleSortOnFile);
}

BENCHMARK(BM_SortFullCollectionByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortFullCollectionByPrice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortMillionByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort2000ByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BubbleSortOnFile2000ByName)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tally::test

// SPDX-License-Identifier: MIT
// Each operation beside its floor, measured in the same run: the scans beside the same bytes
// compared in memory, the listing beside writing the same bytes at once, at 32767 and at
// 1,000,000 records. bench/report.py turns the figures into ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/console.h"
#include "machine/null_terminal.h"
#include "machine/numbers_and_text.h"
#include "ops/print_records.h"
#include "ops/search_records.h"
#include "ops/view_records.h"
#include "storage/collection_file.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

namespace fs = std::filesystem;

constexpr int kSizes[] = {32767, 1000000};
constexpr float kHitPrice = 19.95f;

// Every hundredth record is a Doom at 19.95; the others have other names and prices of 5.00 to
// 14.99, so that the price key meets many different values.
RecordBytes Record(std::int64_t i) {
    const bool hit = i % 100 == 0;
    return EncodeRecord(hit ? MakeRecord("Doom", static_cast<int>(i % 32768), kHitPrice)
                            : MakeRecord("Title " + std::to_string(i), static_cast<int>(i % 32768),
                                         5.0f + static_cast<float>(i % 1000) / 100));
}

// One directory for the whole run, with one collection of each size.
class Collections {
  public:
    static Collections& Get() {
        static Collections collections;
        return collections;
    }
    const fs::path& dir() const { return dir_.path(); }
    std::string File(int count) {
        const fs::path file = dir() / ("C" + std::to_string(count));
        if (!fs::exists(file)) {
            std::vector<std::uint8_t> bytes;
            bytes.reserve(static_cast<std::size_t>(count) * kRecordLength);
            for (std::int64_t i = 1; i <= count; ++i) {
                const RecordBytes r = Record(i);
                bytes.insert(bytes.end(), r.begin(), r.end());
            }
            WriteBytes(file, bytes);
        }
        return file.string();
    }
    const std::vector<std::uint8_t>& Bytes(int count) {
        auto& bytes = bytes_[count];
        if (bytes.empty()) bytes = ReadBytes(File(count));
        return bytes;
    }

  private:
    TempDir dir_;
    std::map<int, std::vector<std::uint8_t>> bytes_;
};

// A program with the collection of that size open, as the name prompt leaves it.
struct Opened {
    explicit Opened(int count) {
        const std::string file = Collections::Get().File(count);
        p.collectionName = file;
        machine.files.OpenRandom(file, kCollectionFile, kRecordLength);
    }
    TestClock clock;
    ScriptedTerminal terminal{clock};
    MouseDriver mouseDriver;
    Machine machine{terminal, clock, mouseDriver};
    Program p{machine};
};

void Sizes(benchmark::internal::Benchmark* b) {
    for (int count : kSizes) b->Arg(count);
    b->Unit(benchmark::kMillisecond);
}

// The floors: the stored bytes, already in memory, compared as the search compares them.
void BM_Floor_CompareNames(benchmark::State& state) {
    const auto& bytes = Collections::Get().Bytes(static_cast<int>(state.range(0)));
    const char key[] = "DOOM";
    for (auto _ : state) {
        std::int64_t hits = 0;
        for (std::size_t at = 0; at < bytes.size(); at += kRecordLength) {
            const auto* name = reinterpret_cast<const char*>(bytes.data() + at);
            std::size_t i = 0;
            while (i < 4 && UpperChar(name[i]) == key[i]) ++i;
            hits += i == 4;
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_Floor_CompareNames)->Apply(Sizes);

void BM_Floor_ComparePrices(benchmark::State& state) {
    const auto& bytes = Collections::Get().Bytes(static_cast<int>(state.range(0)));
    std::uint8_t key[4];
    std::memcpy(key, &kHitPrice, 4);
    for (auto _ : state) {
        std::int64_t hits = 0;
        for (std::size_t at = kPriceOffset; at < bytes.size(); at += kRecordLength) {
            hits += std::memcmp(bytes.data() + at, key, 4) == 0;
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_Floor_ComparePrices)->Apply(Sizes);

void BM_Floor_AddPrices(benchmark::State& state) {
    const auto& bytes = Collections::Get().Bytes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        float total = 0;
        for (std::size_t at = kPriceOffset; at < bytes.size(); at += kRecordLength) {
            float price;
            std::memcpy(&price, bytes.data() + at, 4);
            total += price;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_Floor_AddPrices)->Apply(Sizes);

void BM_SearchByName(benchmark::State& state) {
    Opened o(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindMatches(o.p, 1, "DOOM"));
    }
}
BENCHMARK(BM_SearchByName)->Apply(Sizes);

// The price key is prepared once a search, inside the timing.
void BM_SearchByPrice(benchmark::State& state) {
    Opened o(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindMatches(o.p, 10, "19.95"));
    }
}
BENCHMARK(BM_SearchByPrice)->Apply(Sizes);

void BM_TotalPrice(benchmark::State& state) {
    Opened o(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(TotalPrice(o.p));
    }
}
BENCHMARK(BM_TotalPrice)->Apply(Sizes);

// The same, as the first scan after the collection is opened: the file, kept in memory across
// scans once read, is read each time.
void BM_TotalPriceFirstScan(benchmark::State& state) {
    Opened o(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        o.machine.files.CloseFile(kCollectionFile);
        o.machine.files.OpenRandom(o.p.collectionName, kCollectionFile, kRecordLength);
        state.ResumeTiming();
        benchmark::DoNotOptimize(TotalPrice(o.p));
    }
}
BENCHMARK(BM_TotalPriceFirstScan)->Apply(Sizes);

// The listing to a file, and beside it the same bytes written to a file in one call.
std::string ListingFile(int count) {
    return (Collections::Get().dir() / ("listing" + std::to_string(count))).string();
}

void BM_PrintListing(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Opened o(count);
    const std::string out = ListingFile(count) + ".printed";
    o.machine.printer.SetDestination(out);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(out);
        state.ResumeTiming();
        PrintListing(o.p);
    }
    // Kept for the floor, which writes the same bytes.
    fs::rename(out, ListingFile(count));
}
BENCHMARK(BM_PrintListing)->Apply(Sizes);

void BM_Floor_WriteListing(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<std::uint8_t> bytes = ReadBytes(ListingFile(count));
    const std::string out = ListingFile(count) + ".floor";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(out);
        state.ResumeTiming();
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        // In the printer's pieces of 64 KiB, as the listing hands them over: written at once, a
        // large listing's source would stream from memory while the listing's pieces stay in
        // the cache, and the floor would be no floor.
        constexpr std::size_t kPiece = 64 * 1024;
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::write(fd, bytes.data() + done, std::min(kPiece, bytes.size() - done));
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    fs::remove(out);
}
BENCHMARK(BM_Floor_WriteListing)->Apply(Sizes);

// Gives the browser one timed Right per iteration, from the first match across 10,000 records
// that do not match to the second; an untimed Home goes back for the next one.
class StepTerminal : public NullTerminal {
  public:
    explicit StepTerminal(benchmark::State& state) : state_(state) {}
    std::optional<InputEvent> ReadEvent(double, bool) override {
        if (stepped_) {
            stepped_ = false;
            state_.PauseTiming();
            return InputEvent::Key(keys::kHome);
        }
        if (started_) state_.ResumeTiming();
        started_ = true;
        if (!state_.KeepRunning()) return InputEvent::Key(keys::kEsc);
        stepped_ = true;
        return InputEvent::Key(keys::kRight);
    }

  private:
    benchmark::State& state_;
    bool started_ = false;
    bool stepped_ = false;
};

constexpr int kStepOver = 10000;

void BM_BrowserStepOver10000(benchmark::State& state) {
    TempDir dir;
    TestClock clock;
    StepTerminal terminal(state);
    MouseDriver mouseDriver;
    Machine machine(terminal, clock, mouseDriver);
    Program p(machine);
    // Records 1 and 10,002 match; the 10,000 between them do not.
    std::vector<CollectionRecord> records;
    for (int i = 1; i <= kStepOver + 2; ++i) {
        records.push_back(i == 1 || i == kStepOver + 2 ? MakeRecord("Doom", i, kHitPrice)
                                                       : MakeRecord("Title", i, 5));
    }
    WriteCollection("C", records);
    p.collectionName = "C";
    machine.files.OpenRandom("C", kCollectionFile, kRecordLength);
    ViewRecords(p, 1, "doom");
    if (p.currentRecord != 1) state.SkipWithError("the browser did not come back to record 1");
}
BENCHMARK(BM_BrowserStepOver10000)->Unit(benchmark::kMillisecond);

void BM_Floor_CompareNames10000(benchmark::State& state) {
    const auto& all = Collections::Get().Bytes(kSizes[0]);
    const std::vector<std::uint8_t> bytes(all.begin(), all.begin() + kStepOver * kRecordLength);
    const char key[] = "DOOM";
    for (auto _ : state) {
        std::int64_t hits = 0;
        for (std::size_t at = 0; at < bytes.size(); at += kRecordLength) {
            const auto* name = reinterpret_cast<const char*>(bytes.data() + at);
            std::size_t i = 0;
            while (i < 4 && UpperChar(name[i]) == key[i]) ++i;
            hits += i == 4;
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_Floor_CompareNames10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tally::test

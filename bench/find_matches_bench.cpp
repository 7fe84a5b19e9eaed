// The cost of a search: the one pass that finds the matches and adds up their prices, and one
// step of the browser over records that do not match.
#include <benchmark/benchmark.h>

#include "data/collection_file.h"
#include "kit/console.h"
#include "ops/search_records.h"
#include "ops/view_records.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

// The records for which hit(i) holds are Dooms at 19.95; the rest match neither search below.
template <typename Hit>
void OpenCollection(Program& p, int count, Hit hit) {
    std::vector<CollectionRecord> records;
    records.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        records.push_back(hit(i) ? MakeRecord("Doom", i, 19.95f)
                                 : MakeRecord("Title " + std::to_string(i), i, 5.0f));
    }
    WriteCollection("C", records);
    p.collectionName = "C";
    p.machine.files.OpenRandom("C", kCollectionFile, kRecordLength);
}

constexpr int kLargest = 32767;
bool EveryHundredth(int i) {
    return i % 100 == 0;
}

void BM_FindMatchesByName(benchmark::State& state) {
    Harness h;
    OpenCollection(h.p, kLargest, EveryHundredth);
    for (auto _ : state) {
        FindMatches(h.p, 1, "DOOM");
        benchmark::DoNotOptimize(h.p.totalPrice);
    }
    state.SetItemsProcessed(state.iterations() * kLargest);
}
BENCHMARK(BM_FindMatchesByName)->Unit(benchmark::kMillisecond);

// The price key is built from the display form of every record's price.
void BM_FindMatchesByPrice(benchmark::State& state) {
    Harness h;
    OpenCollection(h.p, kLargest, EveryHundredth);
    for (auto _ : state) {
        FindMatches(h.p, 10, "19.95");
        benchmark::DoNotOptimize(h.p.totalPrice);
    }
    state.SetItemsProcessed(state.iterations() * kLargest);
}
BENCHMARK(BM_FindMatchesByPrice)->Unit(benchmark::kMillisecond);

void BM_TotalPrice(benchmark::State& state) {
    Harness h;
    OpenCollection(h.p, kLargest, EveryHundredth);
    for (auto _ : state) {
        TotalPrice(h.p);
        benchmark::DoNotOptimize(h.p.totalPrice);
    }
    state.SetItemsProcessed(state.iterations() * kLargest);
}
BENCHMARK(BM_TotalPrice)->Unit(benchmark::kMillisecond);

// Gives the browser one timed Right per iteration, from the first match across 10,000 records
// that do not match to the second; an untimed Home goes back for the next one.
class StepTerminal : public Terminal {
  public:
    explicit StepTerminal(benchmark::State& state) : state_(state) {}
    void Present(const Screen&) override {}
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
    bool ScreenCovered() override { return false; }
    bool MouseAvailable() override { return false; }
    void Suspend() override {}
    void Resume() override {}
    void LeavePictureOnExit() override {}
    void Restore() override {}

  private:
    benchmark::State& state_;
    bool started_ = false;
    bool stepped_ = false;
};

void BM_BrowserStepOver10000(benchmark::State& state) {
    TempDir dir;
    TestClock clock;
    StepTerminal terminal(state);
    MouseDriver mouseDriver;
    Machine machine(terminal, clock, mouseDriver);
    Program p(machine);
    // Records 1 and 10,002 match; the 10,000 between them do not.
    constexpr int kBetween = 10000;
    OpenCollection(p, kBetween + 2, [](int i) { return i == 1 || i == kBetween + 2; });
    ViewRecords(p, 1, "doom");
    if (p.currentRecord != 1) state.SkipWithError("the browser did not come back to record 1");
    state.SetItemsProcessed(state.iterations() * kBetween);
}
BENCHMARK(BM_BrowserStepOver10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tally::test

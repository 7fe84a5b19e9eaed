// Deleting one record of a full collection, until its message, beside the floor of the same
// work done plainly in the same run: read the file, write it anew, make it durable, rename it
// in place. And the sort's peak memory beside the size of the file it sorts.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/collection_file.h"
#include "machine/files.h"
#include "machine/key_codes.h"
#include "ops/delete_records.h"
#include "ops/sort_records.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

constexpr int kFull = 32767;

std::vector<std::uint8_t> Collection(int count) {
    std::mt19937 rng(1994);
    std::uniform_int_distribution<int> letter('A', 'z');
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(count) * kRecordLength);
    for (int i = 0; i < count; ++i) {
        std::string name;
        for (int c = 0; c < 6; ++c) name += static_cast<char>(letter(rng));
        const RecordBytes r = EncodeRecord(MakeRecord(name, i % 32767, 1.5f));
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    return bytes;
}

void BM_DeleteOneOf32767(benchmark::State& state) {
    Harness h;
    const std::vector<std::uint8_t> bytes = Collection(kFull);
    for (auto _ : state) {
        state.PauseTiming();
        h.machine.files.CloseAll();
        WriteBytes("C", bytes);
        h.p.collectionName = "C";
        h.machine.files.OpenRandom("C", kCollectionFile, kRecordLength);
        h.script().Key(keys::kEnter).Type("16384").Key(keys::kEnter);
        state.ResumeTiming();
        h.RunUntilDry([&] { DeleteRecords(h.p); });  // until it waits at its message
    }
    state.counters["records"] = kFull;
}

// The floor: the whole file read, written anew without one record, fsync, rename.
void BM_DeleteFloorReadWriteFsyncRename(benchmark::State& state) {
    TempDir dir;
    const std::vector<std::uint8_t> bytes = Collection(kFull);
    std::vector<std::uint8_t> buffer(bytes.size());
    for (auto _ : state) {
        state.PauseTiming();
        WriteBytes("C", bytes);
        state.ResumeTiming();
        const int in = ::open("C", O_RDONLY);
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        ::close(in);
        const int out = ::open("C.NEW", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::size_t cut = 16383 * kRecordLength;
        WriteAll(out, buffer.data(), cut, "C.NEW");
        WriteAll(out, buffer.data() + cut + kRecordLength,
                 static_cast<std::size_t>(got) - cut - kRecordLength, "C.NEW");
        ::fsync(out);
        ::close(out);
        ::rename("C.NEW", "C");
    }
    state.counters["records"] = kFull;
}

long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return -1;
}

// The peak resident memory the sort adds, as a multiple of the file's size; the peak is reset
// before each sort.
void BM_SortPeakMemoryOf32767(benchmark::State& state) {
    Harness h;
    const std::vector<std::uint8_t> bytes = Collection(kFull);
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        h.machine.files.CloseAll();
        WriteBytes("C", bytes);
        h.p.collectionName = "C";
        h.machine.files.OpenRandom("C", kCollectionFile, kRecordLength);
        {
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";
        }
        const long before = StatusKiB("VmRSS:");
        state.ResumeTiming();
        SortCollection(h.p, 1);
        state.PauseTiming();
        const long peak = StatusKiB("VmHWM:");
        worst = std::max(
            worst, static_cast<double>(peak - before) * 1024 / static_cast<double>(bytes.size()));
        state.ResumeTiming();
    }
    state.counters["growth_per_file_size"] = worst;
    state.counters["file_MiB"] = static_cast<double>(bytes.size()) / (1024 * 1024);
}

BENCHMARK(BM_DeleteOneOf32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteFloorReadWriteFsyncRename)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortPeakMemoryOf32767)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tally::test

// SPDX-License-Identifier: MIT
// compare at its stated size: a reference list of 60,000 entries (in the naming convention, two
// disks a title, each with its rom line) against a collection of 32,767 records, most of which
// the list names (a quarter cut to 20 characters, some with a moved article), the rest not.
// The whole command, and its two parts: reading the list and matching.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/compare_command.h"
#include "reports/compare_collection.h"
#include "reports/datafile_reader.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

// Two entries share a title, so the list covers titles 0 to 29,999. Changing this moves the point
// past which the records below find no match.
constexpr int kEntries = 60000;
constexpr int kRecords = 32767;

const char* const kWords[] = {"Secret", "Island", "Quest",  "Space", "Knight", "Dragon",
                              "Castle", "Monkey", "Racing", "Star",  "Legend", "Dungeon",
                              "Empire", "Galaxy", "Ninja",  "Turbo", "Wizard", "Tower"};

// Writes t in base 18, lowest digit first, one word a digit: 19 gives "Island Island Secret 19".
// Three words repeat after 5,832 titles, so the number at the end keeps each title distinct.
std::string TitleOf(int t) {
    std::string title;
    int n = t;
    for (int w = 0; w < 3; ++w, n /= 18) title += std::string(w ? " " : "") + kWords[n % 18];
    return title + " " + std::to_string(t);
}

class Fixture {
  public:
    // Built on the first call and shared by the benchmarks, each of which calls this before its
    // timed loop, so writing the files is not measured.
    static Fixture& Get() {
        static Fixture fixture;
        return fixture;
    }
    const std::string& list() const { return list_; }
    const std::string& collection() const { return collection_; }

  private:
    Fixture() {
        std::ofstream out(dir_.path() / "list.dat");
        out << "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile PUBLIC \"-//Lists//DTD Datafile//EN\" "
               "\"http://example.invalid/datafile.dtd\">\n<datafile>\n<header><name>Bench"
               "</name></header>\n";
        for (int e = 0; e < kEntries; ++e) {
            // Entries 2t and 2t + 1 are disks 1 and 2 of title t.
            const int t = e / 2;
            std::string title = TitleOf(t);
            // The list puts the article last, while odd records below put it first. Title 7 is
            // "Monkey Secret Secret 7, The" here and "The Monkey Secret Se" in record 7, after the
            // cut.
            if (t % 7 == 0) title += ", The";
            const std::string name = title + " v1." + std::to_string(t % 3) + " (" +
                                     std::to_string(1980 + t % 20) + ")(Maker " +
                                     std::to_string(t % 300) + ")(Disk " +
                                     std::to_string(e % 2 + 1) + " of 2)[!]";
            out << "<game name=\"" << name << "\">\n  <description>" << name
                << "</description>\n  <rom name=\"" << name
                << ".adf\" size=\"901120\" crc=\"0123abcd\" "
                   "md5=\"0123456789abcdef0123456789abcdef\"/>\n"
                   "</game>\n";
        }
        out << "</datafile>\n";
        // The stream is still open here. Its last bytes reach the file when the constructor
        // returns, so nothing in this body may read the list.
        list_ = (dir_.path() / "list.dat").string();

        std::vector<CollectionRecord> records;
        for (int r = 0; r < kRecords; ++r) {
            // With 32,767 records t equals r, so the last 2,767 records, from 30,000 on, are the
            // unlisted ones.
            const int t = r % 40000;  // past 30,000 the list has no such title
            std::string name = TitleOf(t);
            if (t % 7 == 0 && r % 2) name = "The " + name;
            CollectionRecord record = MakeRecord(name.substr(0, 20), r % 1000, 9.95f);
            // Maker and year follow the same formulas as the list, so they agree where present.
            // Every third record has no maker, every fifth no year, and every fifteenth neither.
            SetFieldText(record, 2, r % 3 ? "Maker " + std::to_string(t % 300) : "");
            SetFieldText(record, 4, r % 5 ? std::to_string(1980 + t % 20) : "");
            records.push_back(record);
        }
        collection_ = (dir_.path() / "GAMES").string();
        WriteCollection(collection_, records);
    }
    TempDir dir_;
    std::string list_;
    std::string collection_;
};

void BM_ReferenceListCompareCommand(benchmark::State& state) {
    const Fixture& f = Fixture::Get();
    for (auto _ : state) {
        std::ostringstream out, err;
        const int status =
            RunCompare({f.collection(), f.list(), std::nullopt, std::nullopt}, out, err);
        if (status != 0) state.SkipWithError("compare failed");
        benchmark::DoNotOptimize(out.str().size());
    }
}
BENCHMARK(BM_ReferenceListCompareCommand)->Unit(benchmark::kMillisecond);

void BM_ReferenceListRead(benchmark::State& state) {
    const Fixture& f = Fixture::Get();
    // Into the titles, as the command keeps them.
    for (auto _ : state) {
        // A new object each time, so no pass adds to the titles of the one before.
        Comparison titles;
        ReadDatafile(f.list(), titles);
        benchmark::DoNotOptimize(titles.titles().size());
    }
}
BENCHMARK(BM_ReferenceListRead)->Unit(benchmark::kMillisecond);

// The floor of reading the list: expat over the same bytes, already in memory, with no handler.
void BM_ReferenceListFloorExpatAlone(benchmark::State& state) {
    const Fixture& f = Fixture::Get();
    std::ifstream in(f.list(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    for (auto _ : state) {
        // A parser that has taken its final piece cannot parse again without a reset, so creating
        // and freeing one is part of the timing.
        XML_Parser parser = XML_ParserCreate("UTF-8");
        // The length is an int, which the list of about 20 MB fits easily. XML_TRUE marks the only
        // piece as the last, so a document cut short is an error.
        const XML_Status status =
            XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
        XML_ParserFree(parser);
        if (status != XML_STATUS_OK) state.SkipWithError("not XML");
    }
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_ReferenceListFloorExpatAlone)->Unit(benchmark::kMillisecond);

void BM_ReferenceListMatch(benchmark::State& state) {
    const Fixture& f = Fixture::Get();
    // Both inputs are read before the loop, leaving only the matching timed.
    Datafile list;
    ReadDatafile(f.list(), list);
    const std::vector<CollectionRecord> records = ReadCollection(f.collection());
    // Declared outside the loop so that the last pass's count reaches the counter. A changed count
    // for the same inputs shows that the matching itself changed.
    std::size_t owned = 0;
    for (auto _ : state) {
        const Comparison result = CompareWithList(records, list);
        owned = result.OwnedCount();
        benchmark::DoNotOptimize(owned);
    }
    state.counters["owned"] = static_cast<double>(owned);
}
BENCHMARK(BM_ReferenceListMatch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tally::test

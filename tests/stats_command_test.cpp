// SPDX-License-Identifier: MIT
// tallybook stats: the figures of the whole and of each group, the bars fitted to the terminal,
// and the same figures for scripts.
#include "cli/stats_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <tuple>

#include "machine/numbers_and_text.h"
#include "support/case_names.h"
#include "support/cli_run.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using ::testing::HasSubstr;

// Tests that the stats command prints the right figures, as a table, as CSV, TSV or JSON, and as
// errors. Most tests write a small collection into a temporary current directory, run the command
// line in process and compare its output exactly. The table's layout and the streaming accumulator
// are also called directly, as they need a chosen width or block size. The last test works out
// every grouping a second, slower way and requires the accumulator, the vector form and the
// command line to agree with it. A TempDir has to exist before a collection is written, because
// the names are relative.
CollectionRecord Rec(const std::string& type, const std::string& year, float price) {
    CollectionRecord r;
    SetFieldText(r, 1, "Title");
    SetFieldText(r, 3, type);
    SetFieldText(r, 4, year);
    r.price = price;
    return r;
}

// Six records whose totals can be checked by hand: 0.1 + 0.2 + 19.95 + 5 + 0.5 + 2 is 27.75. They
// include a blank type, a blank year and a year that is not a number, so each grouping meets a
// special label. Changing one price changes the expected text in several tests.
class StatsCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteCollection("GAMES", {Rec("Adventure", "1990", 0.1f), Rec("Arcade", "1985", 0.2f),
                                  Rec("Adventure", "1991", 19.95f), Rec("", "19??", 5),
                                  Rec("Adventure", "1987", 0.5f), Rec("Arcade", "", 2)});
    }
    // Constructed before SetUp runs, so that GAMES is written into the temporary directory and
    // goes with it.
    TempDir dir_;
};

// The longest bar is 26 hashes and the others are rounded to whole ones: 2 of 3 records is 17.3,
// shown as 17, and 1 of 3 is 8.7, shown as 9. The value bars have a scale of their own, 20.55 for
// 26 hashes, so 2.2 gets 3 and 5 gets 6. The mean, 27.75 / 6 = 4.625, rounds up to 4.63, and the
// median is halfway between 0.5 and 2.
TEST_F(StatsCommand, TableSortsGroupsByCountWithBarsOfHashesOffATerminal) {
    const CliRun run = RunCli({"stats", "GAMES", "--by", "type"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Prices as the decimals they show as: 0.1 + 0.2 is 0.3 here, not 0.30000001192092896.
    EXPECT_EQ(run.out, R"(6 records, value 27.75, mean 4.63 (to the cent), median 1.25

type       records                             value
Adventure        3 ##########################  20.55 ##########################
Arcade           2 #################             2.2 ###
(empty)          1 #########                       5 ######
)");
}

TEST_F(StatsCommand, NoGroupingIsTheSummaryAlone) {
    const CliRun run = RunCli({"stats", "GAMES"});
    EXPECT_EQ(run.out, "6 records, value 27.75, mean 4.63 (to the cent), median 1.25\n");
}

TEST(StatsTable, FitsTheTerminalWithBlocksInUtf8) {
    TempDir dir;
    std::vector<CollectionRecord> records;
    // Seventeen against five gives a ratio that does not fall on whole blocks, and the label of 20
    // characters is long enough to be cut on the narrowest terminal.
    for (int i = 0; i < 17; ++i) records.push_back(Rec("A long type of games", "", 3));
    for (int i = 0; i < 5; ++i) records.push_back(Rec("Short", "", 1));
    const CollectionStats stats = CollectStats(records, StatsGrouping::Type);
    for (int columns : {40, 80, 132}) {
        SCOPED_TRACE(columns);
        for (bool utf8 : {false, true}) {
            std::istringstream lines(StatsTable(stats, StatsGrouping::Type, {columns, utf8}));
            std::string line;
            int rows = 0;
            while (std::getline(lines, line)) {
                std::size_t width = 0;
                // Counts characters, not bytes: a UTF-8 continuation byte has 10 as its top bits
                // and is skipped. A full block takes three bytes but one column, so line.size()
                // would overstate the width.
                for (char c : line) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
                EXPECT_LE(width, static_cast<std::size_t>(columns)) << line;
                if (line.starts_with("A long") && utf8) {
                    EXPECT_THAT(line, HasSubstr("\u2588"));
                    if (columns == 40) {
                        // Nine characters and the ellipsis make a label of ten columns; the space
                        // after it shows that nothing more of the name follows.
                        EXPECT_THAT(line, HasSubstr("A long ty\u2026 "));
                    }
                }
                if (line.starts_with("Short")) {
                    EXPECT_EQ(line.find('#') != std::string::npos, !utf8) << line;
                }
                ++rows;
            }
            // At 40 columns there are four summary lines, a blank one, the heading and two groups,
            // which is 8. Wider, the summary is a single line, which makes 5.
            EXPECT_EQ(rows, columns == 40 ? 8 : 5);  // the summary a figure a line
        }
    }
    // 5 of 17 on 21 columns is 49 eighths of a block: six blocks and an eighth.
    const std::string wide = StatsTable(stats, StatsGrouping::Type, {80, true});
    // The newline ties the match to the start of a row, and the closing space shows that the bar
    // ends after the eighth.
    EXPECT_THAT(wide, HasSubstr("\nShort                       5 \u2588\u2588\u2588\u2588\u2588"
                                "\u2588\u258F "));
}

TEST_F(StatsCommand, CsvTsvAndJsonGiveTheSameFigures) {
    const CliRun csv = RunCli({"stats", "GAMES", "--by", "decade", "-f", "csv"});
    EXPECT_EQ(csv.status, 0);
    EXPECT_EQ(csv.out,
              "group,records,unpriced,value,mean,median\r\n"
              "(all),6,0,27.75,4.63,1.25\r\n"
              "1990s,2,0,20.05,10.03,10.025\r\n"  // means to the cent, medians exact
              "1980s,2,0,0.7,0.35,0.35\r\n"
              "(not a year),1,0,5,5.00,5\r\n"  // as many as the next, and worth more
              "(empty),1,0,2,2.00,2\r\n");
    const CliRun tsv = RunCli({"stats", "GAMES", "--by", "YEAR", "-f", "tsv"});
    EXPECT_THAT(tsv.out, HasSubstr("group\trecords\tunpriced\tvalue\tmean\tmedian\n(all)\t6\t0\t"));
    EXPECT_THAT(tsv.out, HasSubstr("\n19??\t1\t0\t5\t5.00\t5\n"));
    const CliRun json = RunCli({"stats", "GAMES", "--by", "type", "-f", "json"});
    const nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["records"], 6);
    EXPECT_EQ(j["value"], 27.75);
    EXPECT_EQ(j["by"], "type");
    // The named flag tells the group of blank fields from a type whose text really is "(empty)".
    EXPECT_EQ(j["groups"][2], nlohmann::json::parse(R"j({"group": "(empty)", "named": false,
        "records": 1, "unpriced": 0, "value": 5.0, "mean": 5.0, "median": 5.0})j"));
}

// Only the four finite prices count towards the mean and median: 17 / 4 is 4.25, not 17 / 6, and
// the middle of 1, 2, 4, 10 is 3. The record count still says 6.
TEST(StatsFigures, PricesThatAreNotNumbersAreCountedButLeftOutOfTheValue) {
    TempDir dir;
    WriteCollection("ODD", {Rec("A", "", std::numeric_limits<float>::quiet_NaN()),
                            Rec("A", "", std::numeric_limits<float>::infinity()), Rec("A", "", 4),
                            Rec("A", "", 1), Rec("A", "", 2), Rec("A", "", 10)});
    const CliRun run = RunCli({"stats", "ODD"});
    EXPECT_EQ(run.out,
              "6 records, value 17, mean 4.25 (to the cent), median 3\n"
              "2 records have a price that is not a number; they are left out of the value\n");
    WriteCollection("NONE", {});
    EXPECT_EQ(RunCli({"stats", "NONE", "--by", "type"}).out,
              "0 records, value 0, no mean or median\n");
    // With no prices there is nothing to divide by, so JSON carries null rather than a zero that a
    // script could take for a real mean.
    const nlohmann::json j = nlohmann::json::parse(RunCli({"stats", "NONE", "-f", "json"}).out);
    EXPECT_TRUE(j["mean"].is_null());
    EXPECT_TRUE(j["median"].is_null());
}

TEST(StatsCommandLine, LeavesOutAPartialRecordAndSaysSo) {
    TempDir dir;
    WriteCollection("GAMES", {Rec("A", "", 2), Rec("B", "", 3)});
    // Fifty bytes are less than the 117 of a record, so they cannot be read as a third one. The
    // run still succeeds, and the notice goes to the error stream, which keeps the output clean
    // for scripts.
    WriteText("PARTIAL", FileText("GAMES") + std::string(50, 'x'));
    const CliRun run = RunCli({"stats", "PARTIAL"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "2 records, value 5, mean 2.50 (to the cent), median 2.5\n");
    EXPECT_EQ(run.err,
              "tallybook stats: PARTIAL: the 50 bytes after record 2 are a partial record, left "
              "out\n");
    WriteText("ONE", FileText("GAMES") + "x");
    // compare reads the collection the same way, before its list.
    EXPECT_THAT(RunCli({"compare", "ONE", "absent.dat"}).err,
                ::testing::StartsWith("tallybook compare: ONE: the 1 byte after record 2 is a "
                                      "partial record, left out\n"));
}

TEST(StatsCommandLine, RefusesAnUnknownFieldAndAMissingCollection) {
    TempDir dir;
    // No GAMES exists in this directory, yet the status is 2 and not the 1 of a missing file: the
    // field name is refused first.
    const CliRun field = RunCli({"stats", "GAMES", "--by", "price"});
    EXPECT_EQ(field.status, 2);
    EXPECT_THAT(field.err, HasSubstr("--by: price not in {type,year,decade,company,disk_type,"
                                     "video,sound}"));
    const CliRun missing = RunCli({"stats", "ABSENT"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "tallybook stats: File not found: ABSENT\n");
}

// The one pass over stored blocks gives what the figures are by their definition: each group's
// prices sorted, summed as decimals, the middle taken. A fixture of 150,000 records, one group
// big enough for the selection that copies nothing, many small ones, every kind of price, fed
// in blocks of awkward sizes and through the command line.
TEST(StatsStreaming, GivesTheFiguresOfTheSortedPricesForEveryGrouping) {
    TempDir dir;
    std::vector<CollectionRecord> records;
    std::uint32_t seed = 12345;
    // A fixed seed and unsigned arithmetic, which wraps modulo 2^32, give the same records on
    // every run and platform.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                         -0.0f,
                         0.0f,
                         -12.5f,
                         3.4e38f,
                         1e-30f,
                         1.005f,
                         65536.5f};
    for (int i = 0; i < 150000; ++i) {
        const std::uint32_t r = next();
        // About six records in ten go to one large group, and the rest spread over up to 997 small
        // ones. Years run from 1975 to 2004, so the reference needs no case for a text that is not
        // a year.
        CollectionRecord rec = Rec(r % 10 < 6 ? "Adventure" : "Type " + std::to_string(r % 997),
                                   std::to_string(1975 + (r >> 8) % 30), 0);
        SetFieldText(rec, 2, "Company " + std::to_string((r >> 4) % 5000));
        if (i % 1000 == 7) SetFieldText(rec, 4, "  ");
        // Three hundred records take one of the odd prices; the others are whole cents from 0.00
        // to 99.99.
        rec.price =
            i % 501 == 3 ? odd[(r >> 12) % 8] : static_cast<float>((r >> 10) % 10000) / 100.0f;
        records.push_back(rec);
    }
    WriteCollection("BIG", records);
    std::string bytes = FileText("BIG");
    // Points into bytes, which must stay alive and unchanged while the blocks are fed.
    const auto* stored = reinterpret_cast<const std::uint8_t*>(bytes.data());

    auto reference = [&](std::optional<StatsGrouping> by) {
        // By label, as the accumulator meets no order of its own.
        std::map<std::pair<std::string, bool>, std::vector<float>> groups;
        std::vector<float> all;
        for (const CollectionRecord& rec : records) {
            all.push_back(rec.price);
            if (!by) continue;
            // The texts are plain ASCII: a label is the trimmed field.
            static const std::map<StatsGrouping, int> kField = {
                {StatsGrouping::Type, 3},     {StatsGrouping::Year, 4},
                {StatsGrouping::Decade, 4},   {StatsGrouping::Company, 2},
                {StatsGrouping::DiskType, 6}, {StatsGrouping::Video, 7},
                {StatsGrouping::Sound, 8}};
            const std::string text = Trim(FieldText(rec, kField.at(*by)));
            // The flag keeps blank fields apart from a field whose text equals the empty group's
            // label.
            std::pair<std::string, bool> key = {text, true};
            if (text.empty())
                key = {kEmptyGroup, false};
            else if (*by == StatsGrouping::Decade)
                key = {text.substr(0, 3) + "0s", true};
            groups[key].push_back(rec.price);
        }
        auto figures = [](std::vector<float> prices) {
            MoneySum sum;
            std::vector<float> finite;
            for (float p : prices) {
                sum.Add(p);
                if (std::isfinite(p)) finite.push_back(p);
            }
            // Non-finite prices are already gone, since a NaN would break the ordering std::sort
            // relies on. Negative zero goes before zero, so that the middle element does not
            // depend on the input order.
            std::sort(finite.begin(), finite.end(), [](float a, float b) {
                return a < b || (a == b && std::signbit(a) && !std::signbit(b));
            });
            std::vector<std::string> f = {std::to_string(prices.size()),
                                          std::to_string(sum.unpriced()), SumText(sum)};
            const std::size_t n = finite.size();
            // Both indexes meet on the middle of an odd count (n = 5 gives 2 and 2) and straddle
            // it for an even one (n = 4 gives 1 and 2). The test of n matters, as n - 1 would wrap
            // at zero.
            f.push_back(n ? MedianText(finite[(n - 1) / 2], finite[n / 2]) : "");
            return std::pair(f, sum);
        };
        auto [whole, wholeSum] = figures(all);
        std::vector<std::pair<std::string, std::vector<std::string>>> rows = {{"(all)", whole}};
        std::vector<std::tuple<std::int64_t, MoneySum, std::string, std::vector<std::string>>>
            sorted;
        for (auto& [key, prices] : groups) {
            auto [f, sum] = figures(prices);
            sorted.emplace_back(static_cast<std::int64_t>(prices.size()), sum, key.first, f);
        }
        // More records first, then the greater value. Groups equal in both keep the map's order by
        // label, which is why the sort must be stable.
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) > std::get<0>(b);
            return std::get<1>(a).Compare(std::get<1>(b)) > 0;
        });
        for (auto& [count, sum, label, f] : sorted) rows.emplace_back(label, f);
        return rows;
    };
    // Puts the results in the same form as the reference: count, unpriced, value and median as
    // text, with the whole first. The mean is not among them and is checked separately.
    auto rowsOf = [](const CollectionStats& s) {
        auto f = [](const PriceFigures& p) {
            return std::vector<std::string>{std::to_string(p.count), std::to_string(p.unpriced),
                                            p.valueText, p.medianText};
        };
        std::vector<std::pair<std::string, std::vector<std::string>>> rows = {{"(all)", f(s.all)}};
        for (const StatsGroup& g : s.groups) rows.emplace_back(g.label, f(g.figures));
        return rows;
    };

    std::vector<std::optional<StatsGrouping>> groupings = {std::nullopt};
    for (const std::string& name : StatsGroupingNames())
        groupings.push_back(ParseStatsGrouping(name));
    for (const std::optional<StatsGrouping>& by : groupings) {
        SCOPED_TRACE(by ? StatsGroupingName(*by) : "none");
        const auto expected = reference(by);
        StatsAccumulator blocks(by);
        std::size_t at = 0, size = 1;
        while (at < records.size()) {
            const std::size_t n = std::min(size, records.size() - at);
            blocks.Feed(stored + at * kRecordLength, n);
            at += n;
            // Sizes run 1, 4, 13, 40 and so on up to 88573, and the twelfth block takes the 17146
            // records left over. Results must not depend on where a block ends.
            size = size * 3 + 1;
        }
        const CollectionStats streamed = blocks.Finish();
        EXPECT_EQ(rowsOf(streamed), expected);
        EXPECT_EQ(rowsOf(CollectStats(records, by)), expected);
        EXPECT_EQ(streamed.all.meanText, MeanText(streamed.all.sum, 3));  // 1.005 shows mills
    }
    const CliRun run = RunCli({"stats", "BIG", "--by", "type", "-f", "csv"});
    const auto expected = reference(StatsGrouping::Type);
    EXPECT_THAT(run.out, HasSubstr("\r\n(all),150000," + expected[0].second[1] + "," +
                                   expected[0].second[2] + ","));
    // Row 0 is the whole, so row 1 is the largest group, which is Adventure.
    EXPECT_THAT(run.out, HasSubstr("\r\nAdventure," + expected[1].second[0] + ","));
}

}  // namespace
}  // namespace tally::test

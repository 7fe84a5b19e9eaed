// SPDX-License-Identifier: MIT
// The money rule wherever the command line shows a sum: find's and check's totals and every
// format of stats agree on the decimals a person would write.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "support/case_names.h"
#include "support/cli_run.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using ::testing::HasSubstr;

// Writes a small collection for each list of prices, runs check, find and stats on it, and looks
// for the expected figures in their output. The figures are kept as text, because trailing zeros
// and the style of the exponent are part of what is tested. Each case goes through the table, CSV,
// TSV and JSON forms of stats with the same strings, so one form cannot drift from the others.
struct MoneyCase {
    const char* name;
    std::vector<float> prices;
    const char* value;   // stats, every format
    // Differs from value in three cases: a NaN price makes it NaN where stats leaves that price
    // out, the exponent has a capital E, and 0.5 becomes .5 in the Tiny case.
    const char* total;   // find and check
    const char* mean;    // stats
    const char* places;  // the summary's words for the mean ("" for none)
    // Not rounded as the mean is: -19.95 and 5 have the midpoint -7.475, while their mean shows as
    // -7.48.
    const char* median;  // stats
};

class MoneyOnTheCommandLine : public ::testing::TestWithParam<MoneyCase> {
  protected:
    TempDir dir_;
};

TEST_P(MoneyOnTheCommandLine, EveryPlaceShowsTheSameFigures) {
    const MoneyCase& c = GetParam();
    std::vector<CollectionRecord> records;
    for (float price : c.prices) {
        CollectionRecord r = MakeRecord("Priced", 1, price);
        // One shared type puts all the records in a single group, so the group's figures must
        // equal those of the whole collection.
        SetFieldText(r, 3, "Games");
        records.push_back(r);
    }
    WriteCollection("MONEY", records);
    const std::string n = std::to_string(c.prices.size());
    // One price gives "1 record" and "1 match", two give "2 records" and "2 matches".
    const std::string many = c.prices.size() == 1 ? "" : "s";
    const std::string es = c.prices.size() == 1 ? "" : "es";

    EXPECT_THAT(RunCli({"check", "MONEY"}).out,
                HasSubstr(n + " record" + many + ", total price " + c.total + "\n"));
    EXPECT_THAT(RunCli({"find", "MONEY", "priced", "--field", "name"}).out,
                HasSubstr(n + " match" + es + ", total price " + c.total + "\n"));

    const std::string table = RunCli({"stats", "MONEY", "--by", "type"}).out;
    const std::string places = *c.places ? std::string(" (") + c.places + ")" : "";
    EXPECT_THAT(table, HasSubstr(n + " record" + many + ", value " + c.value + ", mean " + c.mean +
                                 places + ", median " + c.median + "\n"));
    EXPECT_THAT(table, HasSubstr("\nGames   "));
    // The group's value, with its bar or (not above zero) without one.
    const std::string value = std::string("  ") + c.value;
    EXPECT_TRUE(table.find(value + " ") != std::string::npos ||
                table.find(value + "\n") != std::string::npos)
        << table;

    const std::string row = std::string(",") + c.value + "," + c.mean + "," + c.median;
    const std::string csv = RunCli({"stats", "MONEY", "--by", "type", "-f", "csv"}).out;
    EXPECT_THAT(csv, HasSubstr("(all)," + n + ","));
    // Ties the figures to the end of the (all) row, directly before the Games row; for 0.1 and 0.2
    // they are ",0.3,0.15,0.15".
    EXPECT_THAT(csv, HasSubstr(row + "\r\nGames," + n + ","));
    EXPECT_THAT(csv, HasSubstr(row + "\r\n"));
    std::string tsvRow = row;
    for (char& ch : tsvRow) ch = ch == ',' ? '\t' : ch;
    EXPECT_THAT(RunCli({"stats", "MONEY", "-f", "tsv"}).out, HasSubstr(tsvRow + "\n"));

    const std::string json = RunCli({"stats", "MONEY", "--by", "type", "-f", "json"}).out;
    // The line break and indent fix the level: two spaces for the whole collection, six for the
    // group.
    EXPECT_THAT(json, HasSubstr(std::string("\n  \"value\": ") + c.value + ",\n"));
    EXPECT_THAT(json, HasSubstr(std::string("\n  \"mean\": ") + c.mean + ",\n"));
    EXPECT_THAT(json, HasSubstr(std::string("\n      \"value\": ") + c.value + ",\n"));
    EXPECT_THAT(json, HasSubstr(std::string("\n  \"median\": ") + c.median + ",\n"));
    const nlohmann::json j = nlohmann::json::parse(json);  // numbers a JSON reader takes
    EXPECT_EQ(j["value"], nlohmann::json::parse(c.value));
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Three prices summing to 59.93 have the mean 19.9766..., shown as 19.98. Mills has a price with
// three decimals, so its mean 1.7525 goes to 0.001 and rounds to 1.753. The sum in Huge is beyond
// the range of a float but not of a double.
INSTANTIATE_TEST_SUITE_P(
    Prices, MoneyOnTheCommandLine,
    ::testing::Values(
        MoneyCase{"TenthAndFifth", {0.1f, 0.2f}, "0.3", "0.3", "0.15", "to the cent", "0.15"},
        MoneyCase{"ThreeNearTwenty",
                  {19.95f, 19.99f, 19.99f},
                  "59.93",
                  "59.93",
                  "19.98",
                  "to the cent",
                  "19.99"},
        MoneyCase{"WholePrices", {10, 11}, "21", "21", "10.50", "to the cent", "10.5"},
        MoneyCase{"Mills", {1.005f, 2.5f}, "3.505", "3.505", "1.753", "to 0.001", "1.7525"},
        MoneyCase{"BelowOne", {0.5f}, "0.5", "0.5", "0.50", "to the cent", "0.5"},
        MoneyCase{"Negative", {-19.95f, 5}, "-14.95", "-14.95", "-7.48", "to the cent", "-7.475"},
        MoneyCase{"NegativeZero", {-0.0f}, "0", "0", "0.00", "to the cent", "-0"},
        MoneyCase{"NotANumber", {kNaN, 2.5f}, "2.5", "NaN", "2.50", "to the cent", "2.5"},
        MoneyCase{"Huge", {3.4e38f, 3.4e38f}, "6.8e+38", "6.8E+38", "3.4e+38", "", "3.4e+38"},
        MoneyCase{"Tiny", {1e-30f, 0.5f}, "0.5", ".5", "0.25", "", "0.25"}),
    ByCaseName());

}  // namespace
}  // namespace tally::test

// The exchange format: the values, the three layouts, and the round trip of every stored byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "cli/exchange_reader.h"
#include "cli/exchange_values.h"
#include "cli/exchange_writer.h"
#include "support/cli_run.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

TEST(ExchangeValues, PricesAreShortestAndReadBack) {
    struct Case {
        float price;
        const char* text;
    };
    const Case cases[] = {
        {19.95f, "19.95"},
        {0, "0"},
        {-0.0f, "-0"},
        {1e10f, "1e+10"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PriceText(c.price), c.text);
        float back = 1;
        std::string why;
        ASSERT_TRUE(ParsePrice(c.text, back, why)) << why;
        std::uint32_t a, b;
        std::memcpy(&a, &c.price, 4);
        std::memcpy(&b, &back, 4);
        EXPECT_EQ(a, b);
    }
}

TEST(ExchangeValues, PriceAndIntegerTextsAcceptedAndRefused) {
    struct Case {
        const char* text;
        bool priceOk;
        bool inventoryOk;
    };
    const Case cases[] = {
        {"", true, true},
        {"12", true, true},
        {"+12", true, true},
        {" 12 ", true, true},
        {"-32768", true, true},
        {"32768", true, false},
        {"1.5", true, false},
        {"1e3", true, false},
        {"abc", false, false},
        {"12abc", false, false},
        {"--1", false, false},
        {"+-1", false, false},
        {"1e39", false, false},
        {"1e-50", false, false},
        {"0x10", false, false},
        {"nan", true, false},
        {"-inf", true, false},
        {"INFINITY", true, false},
        {"99999999999999999999", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        float price;
        std::int16_t inventory;
        std::string why;
        EXPECT_EQ(ParsePrice(c.text, price, why), c.priceOk);
        EXPECT_EQ(ParseInventory(c.text, inventory, why), c.inventoryOk);
    }
}

TEST(ExchangeValues, TextsUseTheGlyphsOfAllBytesAndDropOnlyTrailingSpaces) {
    EXPECT_EQ(ExchangeText("  Elite   "), "  Elite");
    EXPECT_EQ(ExchangeText(std::string("\x00\x01\x1f\x7f\x82\xff", 6)), "␀☺▼⌂é\u00A0");
    std::string stored, why;
    ASSERT_TRUE(StoredText("␀☺▼⌂é\u00A0", 8, stored, why)) << why;
    EXPECT_EQ(stored, std::string("\x00\x01\x1f\x7f\x82\xff  ", 8));
    EXPECT_FALSE(StoredText("\t", 8, stored, why));
    EXPECT_EQ(why, "character U+0009 has no code page 437 form");
    EXPECT_FALSE(StoredText("\xC3\x28", 8, stored, why));
    EXPECT_EQ(why, "not valid UTF-8");
    EXPECT_FALSE(StoredText("\xC0\xAF", 8, stored, why)) << "an overlong form";
}

TEST(ExchangeWriter, EachFormatLaysOutTheSameRecord) {
    CollectionRecord r = MakeRecord("Caf\x82, \"Dej\"", -5, 19.95f);
    SetFieldText(r, 2, " Lead");
    const std::string row = std::string("1,\"Café, \"\"Dej\"\"\", Lead,") +
                            ExchangeText(r.softwareType) + "," + ExchangeText(r.year) + "," +
                            ExchangeText(r.disks) + "," + ExchangeText(r.diskType) + "," +
                            ExchangeText(r.video) + "," + ExchangeText(r.sound) + ",-5,19.95\r\n";
    std::ostringstream csv;
    ExchangeWriter writer(ExchangeFormat::Csv, csv);
    writer.Begin();
    writer.Row(1, r);
    writer.End();
    EXPECT_EQ(
        csv.str(),
        "record,name,company,type,year,disks,disk_type,video,sound,inventory_no,price\r\n" + row);

    std::ostringstream json;
    ExchangeWriter jsonWriter(ExchangeFormat::Json, json);
    jsonWriter.Begin();
    r.price = std::numeric_limits<float>::quiet_NaN();
    jsonWriter.Row(7, r);
    jsonWriter.End();
    EXPECT_EQ(
        json.str().rfind(
            "[\n  {\"record\": 7, \"name\": \"Café, \\\"Dej\\\"\", \"company\": \" Lead\"", 0),
        0u);
    EXPECT_NE(json.str().find("\"inventory_no\": -5, \"price\": \"NaN\"}\n]\n"), std::string::npos);

    std::ostringstream empty;
    ExchangeWriter emptyWriter(ExchangeFormat::Json, empty);
    emptyWriter.Begin();
    emptyWriter.End();
    EXPECT_EQ(empty.str(), "[]\n");
}

// Random collections of every byte value, exported and imported with --replace into a new
// collection: the same bytes, a NaN price coming back as the canonical NaN.
TEST(ExchangeRoundTrip, EveryByteOfEveryCollectionComesBack) {
    TempDir dir;
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int trial = 0; trial < 60; ++trial) {
        const int count = trial < 3 ? trial : std::uniform_int_distribution<int>(1, 40)(random);
        std::string bytes;
        for (int i = 0; i < count * kRecordLength; ++i) {
            // Some records of one byte repeated, so that padding-like runs and all-space texts
            // are met as well as noise.
            const bool repeated = (i / kRecordLength) % 5 == 4;
            bytes += static_cast<char>(repeated ? trial * 37 % 256 : byte(random));
        }
        std::string expected = bytes;
        for (int k = 0; k < count; ++k) {
            float price;
            std::memcpy(&price, expected.data() + k * kRecordLength + kPriceOffset, 4);
            if (std::isnan(price)) {
                const float canonical = std::numeric_limits<float>::quiet_NaN();
                std::memcpy(expected.data() + k * kRecordLength + kPriceOffset, &canonical, 4);
            }
        }
        WriteText("SOURCE", bytes);
        for (const char* format : {"csv", "tsv", "json"}) {
            SCOPED_TRACE(std::string(format) + " trial " + std::to_string(trial));
            const std::string file = std::string("out.") + format;
            const CliRun exported =
                RunCli({"export", "SOURCE", "--format", format, "--output", file});
            ASSERT_EQ(exported.status, 0) << exported.err;
            std::remove("COPY");
            const CliRun imported = RunCli({"import", "COPY", file, "--replace"});
            ASSERT_EQ(imported.status, 0) << imported.err;
            ASSERT_EQ(FileText("COPY"), expected);
        }
    }
}

TEST(ExchangeExport, APartialRecordIsNamedAndLeftOut) {
    TempDir dir;
    WriteCollection("PART", {MakeRecord("Whole", 1, 1)});
    { std::ofstream("PART", std::ios::app | std::ios::binary) << "half"; }
    const CliRun run = RunCli({"export", "PART", "--format", "tsv"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2);
    EXPECT_EQ(run.err,
              "tallybook export: PART: the 4 bytes after record 1 are a partial record, not "
              "exported\n");
    EXPECT_EQ(RunCli({"export", "NOPE"}).status, 1);
}

}  // namespace
}  // namespace tally::test

// SPDX-License-Identifier: MIT
// The exchange format: the values, the three layouts, and the round trip of every stored byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "exchange/exchange_format.h"
#include "exchange/exchange_reader.h"
#include "exchange/exchange_rows.h"
#include "exchange/exchange_values.h"
#include "exchange/exchange_writer.h"
#include "support/cli_run.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

// Checks that prices, numbers, texts and whole collections keep their value on the way between
// stored records and the exchange formats. The first tests call the value functions directly
// against literal texts; the writer tests then build many of their expected rows from ExchangeText
// and PriceText, so a fault there shows first in the literal cases. Other tests go through RunCli,
// exporting a collection file, importing the result as COPY and comparing bytes. A test that
// touches files declares a TempDir before it uses a relative name, and removes COPY before each
// import so that nothing of the last format is left in it.
TEST(ExchangeValues, PricesAreShortestAndReadBack) {
    struct Case {
        float price;
        const char* text;
    };
    // Shortest means the fewest digits that still read back as the same float. The smallest
    // denormal is about 1.4e-45, yet "1e-45" is enough because no other float lies nearer, while
    // the largest float needs all eight digits of 3.4028235.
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
        // Starts at 1, a price no case has, so a ParsePrice that returned true without setting its
        // result would fail the comparison.
        float back = 1;
        std::string why;
        ASSERT_TRUE(ParsePrice(c.text, back, why)) << why;
        // The bits are compared and not the floats: -0 equals 0 as a float, which would hide a
        // lost sign, and a NaN is unequal even to itself.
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
    // An empty text is accepted by both parsers. 32768 is one past the largest 16-bit integer, so
    // just the price takes it. 1e39 is above the largest float (about 3.4e38) and 1e-50 below the
    // smallest denormal (about 1.4e-45); both are refused instead of turning into infinity or
    // zero. "12abc" shows that the whole text must be a number, not just its start.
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
    // The length 6 is passed because the first byte is NUL, which would otherwise end the literal
    // at once. The last byte, 0xFF, is a no-break space and stays: the trimming takes ordinary
    // spaces and nothing that merely looks like one.
    EXPECT_EQ(ExchangeText(std::string("\x00\x01\x1f\x7f\x82\xff", 6)), "␀☺▼⌂é\u00A0");
    std::string stored, why;
    // The way back pads to the width given: six glyphs become six bytes, and two spaces fill the
    // field up to 8.
    ASSERT_TRUE(StoredText("␀☺▼⌂é\u00A0", 8, stored, why)) << why;
    EXPECT_EQ(stored, std::string("\x00\x01\x1f\x7f\x82\xff  ", 8));
    // Low bytes are shown as glyphs, 0x01 as ☺ for instance, so a raw control character such as a
    // tab is no stored byte's text and is refused.
    EXPECT_FALSE(StoredText("\t", 8, stored, why));
    EXPECT_EQ(why, "character U+0009 has no code page 437 form");
    // 0xC3 opens a two-byte sequence, but 0x28 is an ordinary "(" and cannot continue it.
    EXPECT_FALSE(StoredText("\xC3\x28", 8, stored, why));
    EXPECT_EQ(why, "not valid UTF-8");
    EXPECT_FALSE(StoredText("\xC0\xAF", 8, stored, why)) << "an overlong form";
}

TEST(ExchangeWriter, EachFormatLaysOutTheSameRecord) {
    // The name has a comma and quotes, so CSV must quote it and double its quotes. The company's
    // leading space needs no quoting and must be kept. The fields that MakeRecord fills by itself
    // go into the expected row through ExchangeText, so a change of its defaults does not break
    // this test.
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
    // JSON has no literal for NaN, so the price is expected as the string "NaN". The record number
    // 7 on the first row shows that the writer takes the number it is given and does not count
    // rows.
    r.price = std::numeric_limits<float>::quiet_NaN();
    jsonWriter.Row(7, r);
    jsonWriter.End();
    // Searching backwards from position 0 can match at the very start alone, so a result of 0
    // means that the output begins with this text.
    EXPECT_EQ(
        json.str().rfind(
            "[\n  {\"record\": 7, \"name\": \"Café, \\\"Dej\\\"\", \"company\": \" Lead\"", 0),
        0u);
    EXPECT_NE(json.str().find("\"inventory_no\": -5, \"price\": \"NaN\"}\n]\n"), std::string::npos);

    // With no row between Begin and End the array closes on the same line. The line break after
    // the bracket belongs to the first row, as the output with a row shows.
    std::ostringstream empty;
    ExchangeWriter emptyWriter(ExchangeFormat::Json, empty);
    emptyWriter.Begin();
    emptyWriter.End();
    EXPECT_EQ(empty.str(), "[]\n");
}

// Every length of a text and a comma, a quote, a backslash or a glyph byte at every place of
// it, in the widest field and the narrowest: the row holds the text as its glyphs, without the
// padding, quoted only where CSV needs it.
TEST(ExchangeWriter, TextsOfEveryLengthWithASpecialByteAtEveryPlace) {
    // Works out the expected CSV field without the writer: a comma or a quote makes it quoted,
    // with each quote doubled, while a backslash or an outer space does not. For example a,"b
    // becomes "a,""b".
    const auto csvField = [](const std::string& stored) {
        const std::string text = ExchangeText(stored);
        if (text.find_first_of(",\"") == std::string::npos) return text;
        std::string quoted = "\"";
        for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        return quoted + "\"";
    };
    for (const int field : {1, 5}) {  // 20 bytes and 3
        const int width = kTextWidths[field - 1];
        for (int length = 0; length <= width; ++length) {
            // A place of -1 means that no special byte is put in, which also gives the empty text
            // its one turn. For the field of width 3 the lengths 0 to 3 have 1, 2, 3 and 4 places,
            // 10 in all, each met with the five special bytes.
            for (int at = -1; at < length; ++at) {
                // The last two grow when written: 0x82 becomes é, two bytes of UTF-8, and 0x00
                // becomes ␀, three bytes. A row can therefore be longer than the stored fields,
                // and a writer that copied by stored length would cut it.
                for (const char special : {',', '"', '\\', '\x82', '\x00'}) {
                    std::string stored = std::string("ABCDEFGHIJKLMNOPQRST").substr(0, length);
                    if (at >= 0) stored[static_cast<std::size_t>(at)] = special;
                    // Padded with spaces to the full width, as a stored field is; ExchangeText
                    // takes the padding off again for the expected text.
                    stored.resize(static_cast<std::size_t>(width), ' ');
                    CollectionRecord r = MakeRecord("N");
                    SetFieldText(r, field, stored);
                    std::ostringstream csv;
                    ExchangeWriter writer(ExchangeFormat::Csv, csv);
                    // Begin is not called, so the output is the bare row without the header line.
                    writer.Row(1, r);
                    writer.End();
                    std::string expected = "1";
                    for (int f = 1; f <= kTextFieldCount; ++f)
                        expected += "," + csvField(FieldText(r, f));
                    expected += ",0,0\r\n";
                    ASSERT_EQ(csv.str(), expected)
                        << "field " << field << " length " << length << " at " << at;
                }
            }
        }
    }
}

// Every byte a text can hold, in names of twenty: each name's JSON string is the one a JSON
// library writes for its glyphs.
TEST(ExchangeWriter, JsonStringsAreWrittenAsAJsonLibraryWritesThem) {
    for (int first = 0; first < 256; first += 20) {
        std::string name;
        // The last name starts at 240 and would run to 259; the remainder brings 256 to 259 back
        // to 0 to 3, so this name too has twenty bytes and 255 is covered.
        for (int code = first; code < first + 20; ++code) name += static_cast<char>(code % 256);
        CollectionRecord r = MakeRecord("");
        SetFieldText(r, 1, name);
        std::ostringstream json;
        ExchangeWriter writer(ExchangeFormat::Json, json);
        writer.Begin();
        writer.Row(1, r);
        writer.End();
        // The text runs on to the next key, so a string that ends too early or carries something
        // extra does not match. Control bytes arrive here as glyphs, which leaves the quote and
        // the backslash as the characters to escape.
        const std::string expected =
            "\"name\": " + nlohmann::json(ExchangeText(name)).dump() + ", \"company\"";
        EXPECT_NE(json.str().find(expected), std::string::npos) << "bytes from " << first;
    }
}

// Random collections of every byte value, exported and imported with --replace into a new
// collection: the same bytes, a NaN price coming back as the canonical NaN.
TEST(ExchangeRoundTrip, EveryByteOfEveryCollectionComesBack) {
    TempDir dir;
    // The seed is fixed so that a failing trial can be run again with the same bytes.
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int trial = 0; trial < 60; ++trial) {
        // The first three trials have exactly 0, 1 and 2 records, so the empty collection is sure
        // to be tried; the others have 1 to 40.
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
            // Copied out with memcpy because the price sits at an arbitrary offset in a byte
            // string and may not be aligned for a float. A NaN is written as the one text "NaN"
            // whatever its payload bits are, so those bits cannot come back; other prices must
            // return bit for bit.
            std::memcpy(&price, expected.data() + k * kRecordLength + kPriceOffset, 4);
            if (std::isnan(price)) {
                const float canonical = std::numeric_limits<float>::quiet_NaN();
                std::memcpy(expected.data() + k * kRecordLength + kPriceOffset, &canonical, 4);
            }
        }
        WriteText("SOURCE", bytes);
        for (const ExchangeFormatInfo& info : ExchangeFormats()) {
            const std::string format(info.name);
            SCOPED_TRACE(format + " trial " + std::to_string(trial));
            const std::string file = "out." + format;
            const CliRun exported =
                RunCli({"export", "SOURCE", "--format", format, "--output", file});
            // A format that cannot be read has no import to compare with, so its turn ends here.
            if (!info.readable) continue;
            ASSERT_EQ(exported.status, 0) << exported.err;
            // Removed so that the import makes a new collection. On the first turn there is no
            // COPY, and the failed removal does no harm.
            std::remove("COPY");
            const CliRun imported = RunCli({"import", "COPY", file, "--replace"});
            ASSERT_EQ(imported.status, 0) << imported.err;
            ASSERT_EQ(FileText("COPY"), expected);
        }
    }
}

// The prices where a format is most likely to lose a bit, in records whose texts hold the
// characters a format must quote or escape.
std::vector<CollectionRecord> EdgeRecords() {
    // No NaN is in the list, because the tests that use these records compare with the original
    // bytes or expect a signed infinity. The others sit at the limits of the type, on both zeros,
    // at values with no exact binary form such as 0.1, and at 16777216, which is 2 to the 24th,
    // where floats stop holding each whole number.
    const float prices[] = {0.0f,
                            -0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(),
                            1e-5f,
                            0.1f,
                            19.95f,
                            99999.99f,
                            3.4e38f,
                            5.0f,
                            -3.0f,
                            1e10f,
                            16777216.0f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    // The third-last accented name is split into two literals because a hex escape takes as many
    // hex digits as follow: \x81 directly before "be" would be read as one longer escape. "007"
    // must come back with its zeros, so it may not pass through a number on the way.
    const char* names[] = {"a,b",
                           "say \"hi\"",
                           "\"quoted\"",
                           ("Caf\x82 \x81"
                            "ber \xAB"),
                           "\xB0\xB1\xB2",
                           " lead",
                           "",
                           "007"};
    std::vector<CollectionRecord> records;
    int i = 0;
    for (float price : prices) {
        // The eight names repeat over the eighteen prices, and the inventory numbers run from -5
        // to 12, so both signs and zero occur. Each third record has an empty company.
        CollectionRecord r = MakeRecord(names[i % 8], i - 5, price);
        if (i % 3 == 0) SetFieldText(r, 2, "");
        ++i;
        records.push_back(r);
    }
    return records;
}

TEST(ExchangeRoundTrip, EdgePricesAndTextsComeBackInEveryFormat) {
    TempDir dir;
    WriteCollection("EDGE", EdgeRecords());
    const std::string bytes = FileText("EDGE");
    for (const ExchangeFormatInfo& info : ExchangeFormats()) {
        const std::string format(info.name);
        SCOPED_TRACE(format);
        const std::string file = "edge." + format;
        ASSERT_EQ(RunCli({"export", "EDGE", "-f", format, "-o", file}).status, 0);
        if (!info.readable) continue;
        std::remove("COPY");
        const CliRun imported = RunCli({"import", "COPY", file, "--replace"});
        ASSERT_EQ(imported.status, 0) << imported.err;
        // Compared with the source itself, with no correction for NaN, since EdgeRecords has none.
        EXPECT_EQ(FileText("COPY"), bytes);
    }
}

// What another JSON reader makes of the prices: a zero keeps its sign, as a float.
TEST(ExchangeWriter, JsonPricesKeepTheirValueInAnotherReader) {
    TempDir dir;
    const std::vector<CollectionRecord> records = EdgeRecords();
    WriteCollection("EDGE", records);
    for (const char* format : {"json", "jsonl"}) {
        SCOPED_TRACE(format);
        const CliRun run = RunCli({"export", "EDGE", "-f", format});
        ASSERT_EQ(run.status, 0);
        std::vector<nlohmann::json> objects;
        // The json format is one array, parsed as a whole; in jsonl each line must be a complete
        // document by itself, so it is parsed line by line.
        if (std::string(format) == "json") {
            for (const nlohmann::json& o : nlohmann::json::parse(run.out)) objects.push_back(o);
        } else {
            std::istringstream lines(run.out);
            for (std::string line; std::getline(lines, line);)
                objects.push_back(nlohmann::json::parse(line));
        }
        // Asserted and not merely expected, because the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(objects.size(), records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            const float price = records[i].price;
            const nlohmann::json& value = objects[i]["price"];
            // JSON has no infinity either, so these prices are strings, and the sign of the price
            // picks which one is expected.
            if (!std::isfinite(price)) {
                EXPECT_EQ(value, price > 0 ? "Infinity" : "-Infinity");
                continue;
            }
            // The other reader makes a double of the digits, and narrowing that must land on the
            // same float. The bits are compared so that a lost minus sign counts as a difference.
            const auto read = static_cast<float>(value.get<double>());
            EXPECT_EQ(std::bit_cast<std::uint32_t>(read), std::bit_cast<std::uint32_t>(price))
                << value.dump();
            // Written as -0 it would be an integer to this reader, and an integer zero has no
            // sign. The fraction in -0.0 makes it a float.
            if (price == 0 && std::signbit(price)) {
                EXPECT_TRUE(value.is_number_float());
            }
        }
    }
}

// A row writes its numbers without to_chars where it can (cents, small counts): it must write
// exactly what to_chars writes, for a sweep of every kind of float below 65536 and well past it,
// whole numbers of cents across it, and record and inventory numbers of every length.
TEST(ExchangeWriter, NumbersAreWrittenAsToCharsWritesThem) {
    CollectionRecord record = MakeRecord("Title", 0, 0);
    // Sets the two numbers in the one shared record and formats it afresh, so a call depends on
    // nothing from the call before.
    const auto csvRow = [&](std::int64_t number, std::int16_t inventory, float price) {
        record.inventoryNo = inventory;
        record.price = price;
        char row[kExchangeRowRoom];
        const RecordBytes bytes = EncodeRecord(record);
        // FormatExchangeRow fills the buffer and returns the length. Both arguments are evaluated
        // before the string is constructed, so the copy reads a filled buffer.
        return std::string(row,
                           FormatExchangeRow(ExchangeFormat::Csv, true, number, bytes.data(), row));
    };
    const auto tail = [](std::int16_t inventory, float price) {
        return "," + std::to_string(inventory) + "," + PriceText(price) + "\r\n";
    };
    // The first price written otherwise, if any.
    std::string wrong;
    // Stops comparing after the first difference, so a fault gives one message and not one for
    // each of several hundred thousand prices.
    const auto check = [&](float price) {
        if (wrong.empty() && !csvRow(1, 0, price).ends_with(tail(0, price)))
            wrong = csvRow(1, 0, price) + " for " + PriceText(price);
    };
    // Positive floats are ordered like their bit patterns, so equal steps through the bits visit
    // the denormals and each power of two. The end, 0x48800000, is 262144.0, four times the 65536
    // limit; the step of 7919 gives about 153,600 patterns, each tried with both signs.
    for (std::uint32_t bits = 0; bits < 0x48800000; bits += 7919) {
        check(std::bit_cast<float>(bits));
        check(-std::bit_cast<float>(bits));
    }
    // 26214400 cents are 262144.00. The step of 127 shares no factor with 100, so the endings .00
    // to .99 all come up: 0, 1.27, 2.54 and so on.
    for (std::uint32_t cents = 0; cents <= 26214400; cents += 127)
        check(static_cast<float>(cents / 100.0));
    for (const float edge : {0.005f, 0.01f, 0.1f, 65535.99f, 65536.0f, 65536.01f, -0.0f})
        check(edge);
    EXPECT_EQ(wrong, "");

    std::vector<std::int64_t> numbers = {4294967295LL, 4294967296LL, 9223372036854775807LL};
    // Each power of ten comes with the number before it, such as 99 and 100, so the shortest and
    // the longest number of a length are both tried. The three numbers above stand at the 32-bit
    // limit, just past it and at the 64-bit limit.
    for (std::int64_t n = 1; n < 1000000000000LL; n *= 10) {
        numbers.push_back(n - 1);
        numbers.push_back(n);
    }
    for (const std::int64_t n : numbers) {
        const std::string row = csvRow(n, 0, 1);
        EXPECT_EQ(row.substr(0, row.find(',')), std::to_string(n));
    }
    // The counter is an int because a 16-bit one could never pass 32767 to end the loop.
    for (int inventory = -32768; inventory <= 32767; ++inventory) {
        const auto i = static_cast<std::int16_t>(inventory);
        ASSERT_TRUE(csvRow(1, i, 1).ends_with(tail(i, 1))) << inventory;
    }
}

TEST(ExchangeWriter, JsonLinesAndTheByteOrderMark) {
    TempDir dir;
    WriteCollection("G", {MakeRecord("A", 1, 2), MakeRecord("B \"2\"", 2, -0.0f)});
    const CliRun lines = RunCli({"export", "G", "-f", "jsonl"});
    ASSERT_EQ(lines.status, 0);
    // Two records make two line ends: there is no header, no bracket, and the last line is ended
    // too.
    EXPECT_EQ(std::count(lines.out.begin(), lines.out.end(), '\n'), 2);
    EXPECT_EQ(lines.out.rfind("{\"record\": 1, \"name\": \"A\", ", 0), 0u);
    EXPECT_NE(lines.out.find("\n{\"record\": 2, \"name\": \"B \\\"2\\\"\""), std::string::npos);
    EXPECT_NE(lines.out.find("\"price\": -0.0}\n"), std::string::npos);

    for (const char* format : {"csv", "tsv"}) {
        SCOPED_TRACE(format);
        const CliRun marked = RunCli({"export", "G", "--bom", "-f", format, "-o", "marked.txt"});
        ASSERT_EQ(marked.status, 0) << marked.err;
        const std::string text = FileText("marked.txt");
        // The mark must come before the first column name, at the very start of the file.
        EXPECT_EQ(text.rfind("\xEF\xBB\xBFrecord", 0), 0u);
        std::remove("COPY");
        // The reader has to skip the mark, or the first column would not be called "record". The
        // format is named because the extension .txt is neither csv nor tsv.
        ASSERT_EQ(RunCli({"import", "COPY", "marked.txt", "-f", format, "--replace"}).status, 0);
        EXPECT_EQ(FileText("COPY"), FileText("G"));
    }
    // JSON readers refuse a byte-order mark, so none is written there.
    const CliRun refused = RunCli({"export", "G", "--bom", "-f", "json"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "tallybook export: --bom is for csv and tsv; see tallybook export --help\n");
}

TEST(ExchangeWriter, TsvQuotesAFieldWithAQuoteAsTheCsvModulesDo) {
    TempDir dir;
    CollectionRecord r = MakeRecord("5\" disk", 1, 1);
    SetFieldText(r, 2, "\"Acme\"");
    WriteCollection("G", {r});
    const CliRun run = RunCli({"export", "G", "-f", "tsv"});
    ASSERT_EQ(run.status, 0);
    // The text compared starts after the header line and has 28 characters, the length of the
    // expected start of the row. It ends within the type column, so the later fields do not matter
    // here.
    EXPECT_EQ(run.out.substr(run.out.find('\n') + 1, 28),
              "1\t\"5\"\" disk\"\t\"\"\"Acme\"\"\"\tGame");
}

// A format whose layout is a copy of another's (or falls back on one) writes what that one
// writes: every pair of formats differs, on no records, on plain ones and on texts that each
// format quotes or escapes in its own way, in export and in find.
TEST(ExchangeWriter, EveryFormatWritesItsOwnOutput) {
    TempDir dir;
    CollectionRecord special = MakeRecord("A, \"B\" \\ C", 3, 1.5f);
    SetFieldText(special, 2, "\x01\x82");
    // Most of these put a single special character into otherwise plain records, so when two
    // formats agree the label tells which character failed to separate them.
    const std::vector<std::pair<const char*, std::vector<CollectionRecord>>> collections = {
        {"none", {}},
        {"plain", {MakeRecord("Elite", 1, 19.95f), MakeRecord("Doom", 2, 0)}},
        {"comma", {MakeRecord("Monkey, The", 1, 2)}},
        {"quote", {MakeRecord("5\" disk", 1, 2)}},
        {"backslash", {MakeRecord("C:\\GAMES", 1, 2)}},
        {"all", {special, MakeRecord("Elite", 2, -0.0f)}},
    };
    for (const auto& [label, records] : collections) {
        SCOPED_TRACE(label);
        WriteCollection("G", records);
        for (const FormatUse use : {FormatUse::Export, FormatUse::Find}) {
            // Keyed by output, and new for each use: emplace refuses an output already there and
            // returns the earlier entry, which gives the name of the other format. Export and find
            // may write the same text without a failure.
            std::map<std::string, std::string> byOutput;
            for (const std::string& name : ExchangeFormatNameList(use)) {
                const CliRun run = use == FormatUse::Export ? RunCli({"export", "G", "-f", name})
                                                            : RunCli({"find", "G", "", "-f", name});
                // Status 0 and 1 both pass; a refused command line ends with 2, as the test of the
                // byte-order mark shows, and would otherwise be compared as empty output.
                ASSERT_LE(run.status, 1) << name << ": " << run.err;
                const auto [at, added] = byOutput.emplace(run.out, name);
                EXPECT_TRUE(added) << name << " writes what " << at->second << " writes:\n"
                                   << run.out;
            }
        }
    }
}

TEST(ExchangeExport, APartialRecordIsNamedAndLeftOut) {
    TempDir dir;
    WriteCollection("PART", {MakeRecord("Whole", 1, 1)});
    { std::ofstream("PART", std::ios::app | std::ios::binary) << "half"; }
    // The stream's block has ended by now, so the four extra bytes are in the file before the
    // export opens it.
    const CliRun run = RunCli({"export", "PART", "--format", "tsv"});
    EXPECT_EQ(run.status, 0);
    // Two line ends are the header and record 1. The partial record adds no line, and the status
    // stays 0 since leaving it out is a warning.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2);
    EXPECT_EQ(run.err,
              "tallybook export: PART: the 4 bytes after record 1 are a partial record, not "
              "exported\n");
    EXPECT_EQ(RunCli({"export", "NOPE"}).status, 1);
}

}  // namespace
}  // namespace tally::test

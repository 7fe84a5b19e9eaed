// SPDX-License-Identifier: MIT
// Records full of junk: control characters, codes above 127, NaN and infinite prices and the
// extreme inventory numbers are shown, searched, sorted, printed and kept byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/cp437.h"
#include "ops/change_record.h"
#include "ops/enter_records.h"
#include "ops/search_records.h"
#include "support/fixtures.h"
#include "support/hostile_collection.h"

namespace tally::test {
namespace {

constexpr std::uint32_t kQuietNaN = 0x7FC00000;
constexpr std::uint32_t kSignallingNaN = 0x7F800001;
constexpr std::uint32_t kNegativeNaN = 0xFFC12345;
constexpr std::uint32_t kInfinity = 0x7F800000;
constexpr std::uint32_t kMinusInfinity = 0xFF800000;

// Six records of pseudo-random bytes (every code but the space, so that trimming has nothing to
// take), with control characters, codes above 127, NaN and infinite prices and the extreme
// inventory numbers where the tests look for them.
Records JunkRecords() {
    std::uint32_t seed = 20260101;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        const auto byte = static_cast<std::uint8_t>(seed >> 16);
        return byte == ' ' ? std::uint8_t{'!'} : byte;
    };
    struct Junk {
        std::string name;
        std::int16_t inventory;
        std::uint32_t price;
    };
    const Junk junk[] = {
        {std::string("\x01\x02\x07\x08\x09\x0A\x0C\x0D\x1B[2J\x7F\0\0\0\0\0\0\0", 20), -32768,
         kQuietNaN},
        {"\x81\xFF", 32767, kInfinity},
        {std::string("doom\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20), -1, kMinusInfinity},
        {"\x81"
         "abc",
         0, kSignallingNaN},
        {std::string(20, '\0'), 12, kNegativeNaN},
        {std::string(20, '\xFF'), 1, std::bit_cast<std::uint32_t>(19.95f)},
    };
    Records records;
    for (const Junk& j : junk) {
        RecordBytes r;
        for (auto& byte : r) byte = next();
        SetText(r, 0, j.name);
        SetInventory(r, j.inventory);
        SetPriceBits(r, j.price);
        records.push_back(r);
    }
    return records;
}

class JunkBytes : public HostileCollection {
  protected:
    void SetUp() override { Open(Join(junk)); }
    const Records junk = JunkRecords();
};

TEST_F(JunkBytes, EveryRecordIsShownAsGlyphsInsideItsWindow) {
    const char* const prices[] = {"Price $ NaN", "Price $ Inf", "Price $-Inf",
                                  "Price $ NaN", "Price $ NaN", "Price $ 19.95"};
    const char* const inventories[] = {"Inventory #-32768", "Inventory # 32767", "Inventory #-1",
                                       "Inventory # 0",     "Inventory # 12",    "Inventory # 1"};
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        std::vector<std::string> steps(static_cast<std::size_t>(n - 1), keys::kRight);
        EXPECT_EQ(Browse(0, "", steps), "Record # " + std::to_string(n));
        const RecordBytes& r = junk[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(h.Cells(8, 19, 38), Cp437ToUtf8(Text(r, 0, 20)));
        EXPECT_EQ(h.Cells(15, 16, 35), Cp437ToUtf8(Text(r, 91, 20)));
        EXPECT_EQ(Trim(h.Cells(16, 4, 54)), inventories[n - 1]);
        EXPECT_EQ(Trim(h.Cells(17, 4, 54)), prices[n - 1]);
        for (int row = 7; row <= 17; ++row) EXPECT_EQ(h.Cells(row, 55, 55), "║") << row;
        EXPECT_EQ(TotalShown(), "$ NaN");
    }
    EXPECT_EQ(File(), Join(junk));
}

TEST_F(JunkBytes, SearchesFindTheJunkByItsDisplayForms) {
    const struct {
        const char* label;
        int field;
        std::string text;
        int first, last;
        const char* total;
    } cases[] = {
        {"NameAbove127", 1, "\x81", 2, 4, "$ NaN"},
        {"NameOfCode255", 1, "\xFF\xFF", 6, 6, "$ 19.95"},
        {"NameBeforeItsNuls", 1, "DOOM", 3, 3, "$-Inf"},
        {"InventoryAtTheBottom", 9, "-32768", 1, 1, "$ NaN"},
        {"InventoryAtTheTop", 9, "32767", 2, 2, "$ Inf"},
        {"PriceNaNAsShown", 10, "NaN", 1, 5, "$ NaN"},
        {"PriceNaNInLowerCase", 10, "nan", 1, 5, "$ NaN"},
        {"PriceInf", 10, "inf", 2, 2, "$ Inf"},
        {"PriceMinusInf", 10, "-Inf", 3, 3, "$-Inf"},
        {"PriceAsANumber", 10, "19.9", 6, 6, "$ 19.95"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Browse(c.field, c.text, {}), "Record # " + std::to_string(c.first));
        EXPECT_EQ(TotalShown(), c.total);
        EXPECT_EQ(Browse(c.field, c.text, {keys::kEnd, keys::kRight}),
                  "Record # " + std::to_string(c.last));
        const MatchRange found = FindMatches(h.p, c.field, c.text);
        EXPECT_EQ(found.first, c.first);
        EXPECT_EQ(found.last, c.last);
    }
    EXPECT_EQ(File(), Join(junk));
}

TEST_F(JunkBytes, SortingByEveryKeyKeepsEveryRecordByteForByte) {
    for (int sortKey = 1; sortKey <= kFieldCount; ++sortKey) {
        Sort(sortKey);
        const Bytes now = File();
        EXPECT_EQ(now.size(), junk.size() * kRecordLength);
        EXPECT_EQ(Normalized(Split(now)), Normalized(junk)) << "key " << sortKey;
    }
    Sort(9);  // -32768 first, 32767 last
    EXPECT_EQ(Split(File()).front(), junk[0]);
    EXPECT_EQ(Split(File()).back(), junk[1]);
    // By price, NaN and -Inf share the lowest key and keep the order they had; Inf is held at
    // the highest.
    Sort(10);
    EXPECT_EQ(Split(File()), (Records{junk[0], junk[2], junk[3], junk[4], junk[5], junk[1]}));
}

TEST_F(JunkBytes, DeletingOneRecordKeepsEveryOtherByteForByte) {
    for (int number : {4, 1, 4}) {
        const Records before = Split(File());
        Delete(std::to_string(number));
        EXPECT_EQ(File(), Join(Without(before, number))) << "record " << number;
    }
}

TEST_F(JunkBytes, ChangingANameRewritesTheRestAsItsTextsReadBack) {
    // Record 1: its name is cleared and retyped; every other field is passed with Enter.
    h.script().Type("1").Key(keys::kEnter);
    for (int i = 0; i < 20; ++i) h.script().Key(keys::kBackspace);
    h.script().Type("Fixed");
    for (int field = 1; field <= kFieldCount; ++field) h.script().Key(keys::kEnter);
    h.script().Key("x").Key(keys::kEsc);
    EXPECT_FALSE(h.RunUntilDry([&] { ChangeRecord(h.p); }));

    Records expected = junk;
    SetText(expected[0], 0, PadTo("Fixed", 20));
    // The texts come back as they were, and the numbers passed with Enter keep their bytes (a
    // price of NaN stays that NaN).
    EXPECT_EQ(File(), Join(expected));
}

TEST_F(JunkBytes, EnteringARecordAppendsItAndLeavesTheJunk) {
    h.script().Type("Tetris");
    for (int field = 1; field <= kFieldCount; ++field) h.script().Key(keys::kEnter);
    h.script().Key(keys::kEsc);
    EXPECT_FALSE(h.RunUntilDry([&] { EnterRecords(h.p); }));
    CollectionRecord tetris;
    SetFieldText(tetris, 1, "Tetris");
    Records expected = junk;
    expected.push_back(EncodeRecord(tetris));
    EXPECT_EQ(File(), Join(expected));
}

// A control character in a field would drive the printer instead of being printed: a form feed
// would throw a page, a carriage return would print the right column over the left one.
TEST_F(JunkBytes, TheListingKeepsItsShapeAndCarriesNoControlCodes) {
    const std::string listing = Print();
    EXPECT_EQ(CountOf(listing, "   Record #"), 6);
    std::size_t lines = 0;
    for (std::size_t start = 0; start < listing.size(); ++lines) {
        const std::size_t end = listing.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        const std::string line = listing.substr(start, end - start);
        EXPECT_LE(line.size(), 79u) << "line " << lines + 1;
        EXPECT_TRUE(std::none_of(line.begin(), line.end(),
                                 [](char c) {
                                     const auto code = static_cast<unsigned char>(c);
                                     return code < 32 || code == 127;
                                 }))
            << "line " << lines + 1;
        start = end + 2;
    }
    EXPECT_EQ(lines, 6u * 14 + 7);  // six blocks and the empty lines that close the sheet
    // Record 1's name: eight control codes, an escape, "[2J", a delete and seven NULs.
    EXPECT_NE(listing.find("SoftWare Name   : " + std::string(9, ' ') + "[2J" +
                           std::string(8, ' ') + "\r\n"),
              std::string::npos);
    EXPECT_EQ(File(), Join(junk));
}

}  // namespace
}  // namespace tally::test

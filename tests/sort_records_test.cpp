// SPDX-License-Identifier: MIT
// Sorting the collection file in place by one field, and the Sort menu around it.
#include "ops/sort_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "kit/console.h"
#include "machine/numbers_and_text.h"
#include "storage/collection_file.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

// Serves as a price without a value. NaN is unequal even to itself, so records holding it cannot
// be checked with a plain comparison of their fields.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// For cases where only the name matters: the other fields keep what MakeRecord gives, the same for
// each record.
CollectionRecord Named(const std::string& name) {
    return MakeRecord(name);
}

// In the cases below the names run A, B while the chosen field runs the other way, so a sort that
// looked at the name instead would leave the input order and fail.
CollectionRecord WithField(const std::string& name, int field, const std::string& text) {
    CollectionRecord r = MakeRecord(name);
    SetFieldText(r, field, text);
    return r;
}

// The number is in the name too, so that a record can be told by its title. As text "Inv -3" comes
// before "Inv -32768", so sorting by the title cannot pass for sorting by the number.
CollectionRecord WithInventory(int inventoryNo) {
    return MakeRecord("Inv " + std::to_string(inventoryNo), inventoryNo);
}

// The inventory number is 0 throughout; the name tells apart records whose prices round to the
// same key, which is what shows whether ties kept their order.
CollectionRecord WithPrice(float price, const std::string& name) {
    return MakeRecord(name, 0, price);
}

// Gives each test a harness of its own and a collection "C" opened the way the sort expects to
// find it. The parameterized fixtures below build on it.
class SortTest : public ::testing::Test {
  protected:
    // The collection is written first and then opened as file 1 with records of 117 bytes, the
    // file that SortCollection works on. Calling it again with the same records restores the
    // unsorted state, provided file 1 has been closed in between.
    void Open(const std::vector<CollectionRecord>& records) {
        WriteCollection("C", records);
        h.p.collectionName = "C";
        h.machine.files.OpenRandom("C", 1, 117);
    }
    Harness h;
};

// One input and the order it must end in. Sort keys 1 to 8 are the text fields, 9 is the inventory
// number and 10 the price.
struct OrderCase {
    const char* label;
    int sortKey;
    std::vector<CollectionRecord> records;
    // For example {2, 3, 4, 1} means that the second input record comes first in the sorted file
    // and the first one last.
    std::vector<int> expected;  // positions (from 1) of the input records, in sorted order
};

class SortOrder : public SortTest, public ::testing::WithParamInterface<OrderCase> {};

// Sorts the file itself and reads it back, so the case covers the comparison of keys as well as
// the writing of the result.
TEST_P(SortOrder, PutsTheFileInAscendingKeyOrder) {
    const OrderCase& c = GetParam();
    Open(c.records);
    SortCollection(h.p, c.sortKey);
    std::vector<CollectionRecord> expected;
    for (int position : c.expected)
        expected.push_back(c.records[static_cast<std::size_t>(position - 1)]);
    const std::vector<CollectionRecord> sorted = ReadCollection("C");
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same
    // place.
    ASSERT_EQ(sorted.size(), expected.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // Records compare as bytes here, so that a NaN price is equal to itself.
        EXPECT_EQ(EncodeRecord(sorted[i]), EncodeRecord(expected[i])) << "place " << i + 1;
    }
}

// Where keys are equal, the expected positions stay in input order. Prices 12.40, 12.10, 11.60 and
// 11.40 round to 12, 12, 12 and 11, so the fourth record comes first and the others follow as 1,
// 2, 3. Years and disk counts compare character by character: "1994" comes before "85" and "10"
// before "9".
INSTANTIATE_TEST_SUITE_P(
    Keys, SortOrder,
    ::testing::Values(
        OrderCase{"CaseOfLettersIsIgnoredAndEqualsKeepOrder",
                  1,
                  {Named("banana"), Named("apple"), Named("APPLE"), Named("aPPle")},
                  {2, 3, 4, 1}},
        OrderCase{"ShorterPrefixFirst", 1, {Named("abcd"), Named("abc!"), Named("abc")}, {3, 2, 1}},
        OrderCase{"LastCharacterDecides",
                  1,
                  {Named("Software Title Nr 2b"), Named("Software Title Nr 2a"),
                   Named("software title nr 2A")},
                  {2, 3, 1}},
        // Upper-cased, "a" is 65 and comes before "_" (95); uncased it would come after.
        OrderCase{"LettersCompareUpperCased", 1, {Named("_"), Named("a"), Named("Z")}, {2, 3, 1}},
        OrderCase{
            "HighBytesAfterAsciiUnsigned", 1, {Named("\x81"), Named("~"), Named("Z")}, {3, 2, 1}},
        // Code page 437 a-umlaut (132) and A-umlaut (142) are not letters to the upper-casing.
        OrderCase{"HighBytesAreNotUpperCased", 1, {Named("\x8E"), Named("\x84")}, {2, 1}},
        OrderCase{"CompanyField", 2, {WithField("A", 2, "b"), WithField("B", 2, "a")}, {2, 1}},
        OrderCase{"TypeField", 3, {WithField("A", 3, "b"), WithField("B", 3, "a")}, {2, 1}},
        OrderCase{"YearIsText", 4, {WithField("A", 4, "85"), WithField("B", 4, "1994")}, {2, 1}},
        OrderCase{"DisksAreText", 5, {WithField("A", 5, "9"), WithField("B", 5, "10")}, {2, 1}},
        OrderCase{
            "DiskTypeField", 6, {WithField("A", 6, "5.25"), WithField("B", 6, "3.5")}, {2, 1}},
        OrderCase{"VideoField", 7, {WithField("A", 7, "VGA"), WithField("B", 7, "EGA")}, {2, 1}},
        OrderCase{"SoundField",
                  8,
                  {WithField("A", 8, "Sound Blaster"), WithField("B", 8, "AdLib")},
                  {2, 1}},
        OrderCase{"NegativeInventoryFirst",
                  9,
                  {WithInventory(5), WithInventory(-3), WithInventory(0), WithInventory(-32768),
                   WithInventory(32767)},
                  {4, 2, 3, 1, 5}},
        OrderCase{"PricesRoundToWholeNumbers",
                  10,
                  {WithPrice(12.40f, "a"), WithPrice(12.10f, "b"), WithPrice(11.60f, "c"),
                   WithPrice(11.40f, "d")},
                  {4, 1, 2, 3}},
        // 3.50 counts as 4 and 2.50 as 2, the same as 2.
        OrderCase{"PriceTiesGoToEven",
                  10,
                  {WithPrice(3.50f, "a"), WithPrice(2.50f, "b"), WithPrice(3.00f, "c"),
                   WithPrice(2.00f, "d")},
                  {2, 4, 3, 1}},
        // Held at 32767, not wrapped to a negative key; 32767.5 rounds to 32768 and is held too.
        OrderCase{"HighPricesAreHeldAtTheTop",
                  10,
                  {WithPrice(50000, "a"), WithPrice(32767.5f, "b"), WithPrice(32767, "c"),
                   WithPrice(100, "d"), WithPrice(kInf, "e")},
                  {4, 1, 2, 3, 5}},
        OrderCase{"LowPricesAreHeldAtTheBottom",
                  10,
                  {WithPrice(-32768, "a"), WithPrice(-50000, "b"), WithPrice(-kInf, "c"),
                   WithPrice(-5, "d")},
                  {1, 2, 3, 4}},
        // A price that is not a number counts as -32768.
        OrderCase{
            "NaNPriceSortsFirst",
            10,
            {WithPrice(5, "a"), WithPrice(kNaN, "b"), WithPrice(-40000, "c"), WithPrice(-2, "d")},
            {2, 3, 4, 1}}),
    ByCaseName());

// The sort exactly as it was first done: a bubble sort on the file, two reads per comparison,
// an exchange of neighbours when the later key is strictly less.
int TextCompare(const std::string& a, const std::string& b) {
    // The length of the first text bounds the loop, so the second must be at least as long. The
    // caller passes the same field of two records.
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Where plain char is signed, a byte such as 0x81 would be negative and sort before the
        // letters; as unsigned it is 129 and comes after "~" (126).
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// The key for the two number fields. Any sort key other than 9 is taken as the price.
int NumberKey(const CollectionRecord& r, int sortKey) {
    if (sortKey == 9) return r.inventoryNo;
    // Has to come before the range checks: NaN fails both of them and would reach the cast to int,
    // which is undefined for it.
    if (std::isnan(r.price)) return -32768;
    const double rounded = RoundHalfEven(r.price);
    // The limits are applied to the rounded value and before the cast, so infinities and large
    // prices never reach it. 32767.5 rounds to 32768 and is held at 32767, and -50000 becomes
    // -32768.
    return rounded < -32768 ? -32768 : rounded > 32767 ? 32767 : static_cast<int>(rounded);
}

void BubbleSortOnFile(Kit& k, int fileNo, int sortKey) {
    // With no record or just one, the outer loop does not run and the file is left alone.
    const std::int64_t n = RecordCount(k, fileNo);
    CollectionRecord work, swap;
    // Each pass walks from the end of the file down to place i + 1 and carries the smallest
    // remaining key to place i. For c, a, b the first pass gives a, c, b and the second a, b, c.
    for (std::int64_t i = 1; i < n; ++i) {
        for (std::int64_t j = n; j >= i + 1; --j) {
            // The later record of the pair goes into swap and the earlier one into work; the test
            // below and the two writes depend on which is which.
            GetRecord(k, fileNo, j, swap);
            GetRecord(k, fileNo, j - 1, work);
            // Both branches ask whether the later key is strictly less. Equal keys are therefore
            // never exchanged and keep their order, which is the behaviour the real sort is held
            // to.
            const bool exchange = sortKey <= 8
                                      ? TextCompare(UpperCase(FieldText(swap, sortKey)),
                                                    UpperCase(FieldText(work, sortKey))) < 0
                                      : NumberKey(work, sortKey) > NumberKey(swap, sortKey);
            if (exchange) {
                PutRecord(k, fileNo, j, work);
                PutRecord(k, fileNo, j - 1, swap);
            }
        }
    }
}

// Few distinct values per field, so that equal keys abound and their order shows.
CollectionRecord RandomRecord(std::mt19937& rng) {
    static const std::string kChars = "aAbB ~_z\x84\x8E\xE1";
    // Several prices share a key after rounding: 1.5, 2.5 and 2.49 all become 2, 12.1 and 12.4
    // become 12, and -40000 and NaN both count as -32768.
    static const float kPrices[] = {0,     1.5f,  2.5f,   2.49f, -0.5f, 12.1f,
                                    12.4f, 40000, -40000, kNaN,  99.99f};
    // Gives an index from 0 to count - 1. The count must be at least 1, since 0 would wrap round
    // to the largest value.
    auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(rng);
    };
    CollectionRecord r;
    for (int field = 1; field <= 8; ++field) {
        // Long texts share their first eight characters, so that the rest has to decide.
        std::string text = FieldWidth(field) == 20 && pick(2) ? "Software" : "";
        // From no added characters up to three, or fewer where the field is narrower, so blank
        // fields occur as well.
        const std::size_t length =
            pick(static_cast<std::size_t>(std::min(FieldWidth(field), 3)) + 1);
        for (std::size_t i = 0; i < length; ++i) text += kChars[pick(kChars.size())];
        SetFieldText(r, field, text);
    }
    // Seven values from -3 to 3, so negative keys and ties both turn up among at most 30 records.
    r.inventoryNo = static_cast<std::int16_t>(static_cast<int>(pick(7)) - 3);
    r.price = kPrices[pick(std::size(kPrices))];
    return r;
}

TEST_F(SortTest, LeavesTheFileAsTheBubbleSortOnTheFileDoes) {
    // A fixed seed, so that a failing round comes up again when the test is run again.
    std::mt19937 rng(20261222);
    for (int round = 0; round < 40; ++round) {
        // From 0 to 30 records, so the empty file and the single record are among the possible
        // rounds.
        std::vector<CollectionRecord> records(
            std::uniform_int_distribution<std::size_t>(0, 30)(rng));
        for (CollectionRecord& r : records) r = RandomRecord(rng);
        for (int sortKey = 1; sortKey <= 10; ++sortKey) {
            // Both files start from the same unsorted records for every key; otherwise a later key
            // would begin with the order an earlier one left.
            Open(records);
            WriteCollection("ORACLE", records);
            h.machine.files.OpenRandom("ORACLE", 4, 117);
            SortCollection(h.p, sortKey);
            BubbleSortOnFile(h.p, 4, sortKey);
            // Closes files 1 and 4 before their bytes are compared, and frees both numbers for the
            // next key.
            h.machine.files.CloseAll();
            // Whole files are compared, so two records with equal keys in the wrong order also
            // fail, as long as they differ in some other field.
            ASSERT_EQ(ReadBytes("C"), ReadBytes("ORACLE"))
                << "round " << round << ", key " << sortKey << ", " << records.size() << " records";
        }
    }
}

// Large enough to be merged in runs: runs of unequal length, a last run alone, keys that agree
// on their first eight bytes and many that are equal. Two records are in order when a sort of
// the two alone leaves them so; equal ones (which a sort of the two leaves as they came, either
// way round) keep the order they had.
TEST_F(SortTest, RecordsMergedInRunsComeInOrderAndEqualKeysKeepTheirOrder) {
    std::mt19937 rng(20270101);
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    // 4097 is one more than 4096, 12305 is three times 4096 and 17 over, and 20000 is no multiple
    // of it either, so the last stretch of 4096 is always a short one.
    for (const std::size_t count :
         {std::size_t{4097}, std::size_t{3 * 4096 + 17}, std::size_t{20000}}) {
        std::vector<RecordBytes> records(count);
        for (RecordBytes& bytes : records) {
            // Upper-cased, both prefixes are the same and only the last letter, one of six,
            // decides. The nine prices from 0 to 4 in halves round to just five keys. Thousands of
            // records thus share each key.
            CollectionRecord r =
                MakeRecord(std::string(pick(2) ? "Same prefix " : "same Prefix ") +
                               static_cast<char>('a' + pick(6)),
                           static_cast<int>(pick(7)) - 3, 0.5f * static_cast<float>(pick(9)));
            bytes = EncodeRecord(r);
        }
        for (const int sortKey : {1, 9, 10}) {
            std::vector<double> shares;
            const std::vector<std::uint32_t> order =
                SortedOrder(records, sortKey, [&](double share) { shares.push_back(share); });
            ASSERT_EQ(order.size(), count);
            // The order has count entries; if every index is also seen, none can be missing or
            // repeated, so no record is lost or doubled.
            std::vector<bool> seen(count);
            for (std::uint32_t i : order) seen[i] = true;
            EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(count));
            // Checking neighbours is enough: if no record is less than the one before it, the
            // whole order is ascending.
            for (std::size_t place = 1; place < count; ++place) {
                const std::uint32_t a = order[place - 1], b = order[place];
                const std::vector<RecordBytes> pair{records[a], records[b]};
                const std::vector<RecordBytes> swapped{records[b], records[a]};
                ASSERT_EQ(SortedOrder(pair, sortKey), (std::vector<std::uint32_t>{0, 1}))
                    << count << " records, key " << sortKey << ", place " << place;
                // The pair stays put in both arrangements only when the keys are equal. Then the
                // record with the lower index in the input must come first.
                if (SortedOrder(swapped, sortKey) == std::vector<std::uint32_t>{0, 1}) {
                    ASSERT_LT(a, b) << "equal keys out of their order, place " << place;
                }
            }
            // The share told only grows, and ends at the whole.
            ASSERT_FALSE(shares.empty());
            EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
            // Exactly 1.0 is expected, without a tolerance: the last call has to report the
            // finished sort.
            EXPECT_EQ(shares.back(), 1.0);
        }
    }
}

TEST_F(SortTest, AFileInOrderIsNotWrittenAndEqualKeysStay) {
    Open({Named("Apple"), Named("apple"), Named("Banana"), Named("banana"), Named("cherry")});
    // Taken after Open, so that only writes made by the sort itself can change the count.
    const std::uint64_t before = h.machine.files.writes();
    SortCollection(h.p, 1);
    EXPECT_EQ(h.machine.files.writes(), before);
    EXPECT_FALSE(std::filesystem::exists("C.BAK"));  // nothing was replaced either
}

// Only c and d are out of place, yet the whole old file must be found under the backup's name,
// byte for byte.
TEST_F(SortTest, AFileOutOfOrderIsWrittenAnewAndTheOldOneKeptAsTheBackup) {
    Open({Named("a"), Named("b"), Named("d"), Named("c"), Named("e")});
    const std::vector<std::uint8_t> before = ReadBytes("C");
    SortCollection(h.p, 1);
    EXPECT_EQ(ReadCollection("C"),
              (std::vector{Named("a"), Named("b"), Named("c"), Named("d"), Named("e")}));
    EXPECT_EQ(ReadBytes("C.BAK"), before);
    // The sort puts a new file in place of the old one, so file number 1 has to stand for the new
    // "C" afterwards, not for the backup.
    EXPECT_EQ(h.machine.files.NameOf(1), "C");
    EXPECT_EQ(h.machine.files.FileLength(1), 5 * 117);  // file 1 is the sorted file
}

TEST_F(SortTest, APartialRecordAtTheEndStaysWhereItIs) {
    std::vector<std::uint8_t> bytes;
    for (const char* name : {"b", "a"}) {
        RecordBytes b = EncodeRecord(Named(name));
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    // Fifty bytes are less than a record of 117, so the file holds two whole records and a
    // remainder: 284 bytes in all.
    bytes.insert(bytes.end(), 50, 0x5A);
    WriteBytes("C", bytes);
    h.p.collectionName = "C";
    h.machine.files.OpenRandom("C", 1, 117);
    SortCollection(h.p, 1);
    const std::vector<std::uint8_t> after = ReadBytes("C");
    ASSERT_EQ(after.size(), bytes.size());
    // The remainder must still follow the last whole record with its bytes unchanged, while the
    // two records before it change places.
    EXPECT_EQ(std::vector<std::uint8_t>(after.end() - 50, after.end()),
              std::vector<std::uint8_t>(50, 0x5A));
    EXPECT_EQ(ReadCollection("C"), (std::vector{Named("a"), Named("b")}));
}

TEST_F(SortTest, TheBuffersHoldTheLastPairOfTheSortedFileAndTheFileStaysOpen) {
    // Set to a value of its own beforehand, to show that the sort leaves the current record alone.
    h.p.currentRecord = 2;
    Open({Named("c"), Named("a"), Named("b")});
    SortCollection(h.p, 1);
    // The sorted file is a, b, c: the last record but one ends in workRecord and the last in
    // swapRecord.
    EXPECT_EQ(h.p.workRecord, Named("b"));
    EXPECT_EQ(h.p.swapRecord, Named("c"));
    EXPECT_EQ(h.p.currentRecord, 2);
    EXPECT_TRUE(h.machine.files.IsOpen(1));
}

TEST_F(SortTest, OneRecordIsNeitherReadNorWritten) {
    Open({Named("only")});
    // A marker: reading the one record into this buffer would replace "work" with "only".
    h.p.workRecord = Named("work");
    h.script().Key(keys::kEnter);  // " Name"
    // RunUntilDry is true when the keys run out before the menu returns. Here that leaves the
    // message on the screen, where its cells can be checked.
    EXPECT_TRUE(h.RunUntilDry([&] { SortMenu(h.p); }));
    EXPECT_EQ(h.machine.files.writes(), 0u);
    EXPECT_EQ(h.p.workRecord, Named("work"));
    EXPECT_EQ(h.Cells(9, 26, 54), "╔" + Times(27, "═") + "╗");
    EXPECT_EQ(h.Cells(10, 26, 54), "║       Records Sorted      ║");
    EXPECT_EQ(h.Cells(12, 26, 54), "║ Press any key to continue ║");
    EXPECT_EQ(h.Cells(13, 26, 54), "╚" + Times(27, "═") + "╝");
}

TEST_F(SortTest, EscClosesTheMessageOfASortThatNeverShowedItsBox) {
    // Only a sort that offered to stop on Esc has an Esc to account for.
    Open({Named("b"), Named("a")});
    // Enter sorts by the first item, the name; Esc then closes only the message and must not leave
    // the menu as well.
    h.script().Key(keys::kEnter).Key(keys::kEsc);
    EXPECT_TRUE(h.RunUntilDry([&] { SortMenu(h.p); }));
    EXPECT_EQ(ReadCollection("C"), (std::vector{Named("a"), Named("b")}));
    EXPECT_EQ(h.Cells(6, 32, 46), "Sort Records by");  // the menu again
}

// Each menu item sorts by its own field: two records that every other field puts in order and
// that the chosen one puts the other way round.
class SortMenuItem : public SortTest, public ::testing::WithParamInterface<int> {};

// Sorting by any field but the chosen one would leave the two records as they are, so the
// exchanged order proves that the item is tied to its own field.
TEST_P(SortMenuItem, SortsByThatItemsField) {
    const int item = GetParam();
    CollectionRecord first, second;
    for (int field = 1; field <= 8; ++field) {
        SetFieldText(first, field, field == item ? "b" : "a");
        SetFieldText(second, field, field == item ? "a" : "b");
    }
    first.inventoryNo = item == 9 ? 2 : 1;
    second.inventoryNo = item == 9 ? 1 : 2;
    first.price = item == 10 ? 2 : 1;
    second.price = item == 10 ? 1 : 2;
    Open({first, second});
    // The highlight starts on item 1, so item 10 takes nine presses of Down.
    for (int i = 1; i < item; ++i) h.script().Key(keys::kDown);
    h.script().Key(keys::kEnter).Key("x");  // the item, then the key at "Records Sorted"
    EXPECT_TRUE(h.RunUntilDry([&] { SortMenu(h.p); }));
    EXPECT_EQ(ReadCollection("C"), (std::vector{second, first}));
    EXPECT_EQ(h.Cells(6, 32, 46), "Sort Records by");  // the menu again
}

// The upper end of Range is not included, so this runs items 1 to 10.
INSTANTIATE_TEST_SUITE_P(Items, SortMenuItem, ::testing::Range(1, 11), ByFieldName());

struct MenuLeaveCase {
    const char* label;
    std::vector<std::string> keys;
    // True when the keys make SortMenu return, false when it is still waiting for a key after the
    // last of them.
    bool returns;
};

class SortMenuKeys : public SortTest, public ::testing::WithParamInterface<MenuLeaveCase> {};

TEST_P(SortMenuKeys, LeaveOrRedrawWithoutSorting) {
    // The records are out of order on purpose: a sort started by mistake would have to write, and
    // the count of writes would show it.
    Open({Named("b"), Named("a")});
    for (const std::string& key : GetParam().keys) h.script().Key(key);
    EXPECT_EQ(h.RunUntilDry([&] { SortMenu(h.p); }), !GetParam().returns);
    EXPECT_EQ(h.machine.files.writes(), 0u);
    if (!GetParam().returns) {
        // The case that stays in the menu moved the highlight down before F1; the redrawn menu has
        // it back on the first item.
        EXPECT_EQ(h.Cells(8, 30, 49), " Name               ");
        EXPECT_EQ(h.At(8, 30).bg, h.p.colors.highlightBg);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SortMenuKeys,
    ::testing::Values(MenuLeaveCase{"Esc", {keys::kEsc}, true},
                      MenuLeaveCase{"ExitItem", {keys::kUp, keys::kEnter}, true},
                      MenuLeaveCase{"F1Redraws", {keys::kDown, keys::kF1}, false}),
    ByCaseName());

TEST_F(SortTest, AnEmptyCollectionShowsNoRecordsAndLeavesAfterOneKey) {
    Open({});
    h.script().Key("x");
    // False means that the menu returned by itself, so the single key was enough to leave it.
    EXPECT_FALSE(h.RunUntilDry([&] { SortMenu(h.p); }));
    EXPECT_EQ(h.Cells(8, 25, 55), "╔" + Times(29, "═") + "╗");
    EXPECT_EQ(h.Cells(9, 36, 45), "No Records");
}

}  // namespace
}  // namespace tally::test

// SPDX-License-Identifier: MIT
// The browser: the total box, stepping through every record or through the matches of a search,
// and the one pass that finds the matches.
#include "ops/view_records.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "kit/console.h"
#include "machine/numbers_and_text.h"
#include "ops/search_records.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

// Runs the record browser against small collections with scripted keys, then checks the screen
// cells and the position the program is left with. Each test opens its collection and queues its
// keys before View, which plays them until the script is spent or the browser returns. The later
// tables call FindMatches directly, without a screen, to check the first match, the last match and
// the price total that the browser works from.
class ViewRecordsTest : public ::testing::Test {
  protected:
    Harness h;

    void Open(const std::vector<CollectionRecord>& records) { h.OpenCollection(records); }
    // Each entry is queued as one key, unlike the terminal's own Keys, which types plain text
    // character by character.
    void Keys(const std::vector<std::string>& keys) {
        for (const auto& key : keys) h.script().Key(key);
    }
    // True means the script ran dry while ViewRecords still waited for input; false means that it
    // returned by itself. Field 0 selects every record.
    bool View(int field, const std::string& text) {
        return h.RunUntilDry([&] { ViewRecords(h.p, field, text); });
    }
    std::string ShownNumber() const { return Trim(h.Cells(7, 4, 30)); }
    std::vector<std::string> Screen() const {
        std::vector<std::string> rows;
        for (int row = 1; row <= 25; ++row) rows.push_back(h.Row(row));
        return rows;
    }
};

TEST_F(ViewRecordsTest, EmptyCollectionSaysNoRecordsForOneKey) {
    Open({});
    h.script().Key("x");
    // False because the one key answers the box and ends the browser.
    EXPECT_FALSE(View(0, ""));
    EXPECT_EQ(h.Cells(9, 25, 55), "║          No Records         ║");
    EXPECT_EQ(h.Cells(11, 25, 55), "║  Press any key to continue  ║");
    EXPECT_EQ(h.Cells(6, 60, 74), Times(15, "▒"));  // no total box
    EXPECT_EQ(h.Cells(23, 3, 18), "<Enter=Continue>");
}

// Another program rewrote the collection between two views and put its time back (cp -p,
// tar x): the second view shows what the file holds now.
TEST_F(ViewRecordsTest, AnOutsideChangeWithItsTimePutBackIsShown) {
    Open({MakeRecord("Doom", 1, 10), MakeRecord("Quake", 2, 5.5f)});
    EXPECT_TRUE(View(0, ""));
    EXPECT_EQ(h.Cells(8, 19, 22), "Doom");
    // Taken before the rewrite, to be put back after it. The new collection has as many records of
    // the same length, so neither the file size nor the modification time gives the change away.
    struct stat before {};
    ASSERT_EQ(::stat(h.p.collectionName.c_str(), &before), 0);
    WriteCollection(h.p.collectionName, {MakeRecord("Myst", 1, 10), MakeRecord("Quake", 2, 5.5f)});
    const struct timespec back[2] = {before.st_atim, before.st_mtim};
    // The array holds the access time first, then the modification time. The inode's change time
    // cannot be set this way: it moves on with the rewrite and with this call.
    ASSERT_EQ(::utimensat(AT_FDCWD, h.p.collectionName.c_str(), back, 0), 0);
    EXPECT_TRUE(View(0, ""));
    EXPECT_EQ(h.Cells(8, 19, 22), "Myst");
}

TEST_F(ViewRecordsTest, EveryRecordScreen) {
    Open({MakeRecord("Doom", 1, 10), MakeRecord("Quake", 2, 5.5f)});
    EXPECT_TRUE(View(0, ""));
    EXPECT_EQ(h.Cells(23, 3, 42), "<- Last,-> Next,<Home>=Start,<End>=End  ");
    EXPECT_EQ(h.Cells(5, 60, 76), "╔═════════════╗▒▒");
    EXPECT_EQ(h.Cells(6, 60, 76), "║ Total Price ║░░");
    EXPECT_EQ(h.Cells(7, 60, 76), "╠═════════════╣░░");
    EXPECT_EQ(h.Cells(8, 60, 76), "║ $ 15.5      ║░░");
    EXPECT_EQ(h.Cells(9, 60, 76), "╚═════════════╝░░");
    EXPECT_EQ(h.Cells(5, 16, 27), "View Records");
    EXPECT_EQ(ShownNumber(), "Record # 1");
    EXPECT_EQ(h.Cells(8, 19, 22), "Doom");
    // With field 0 the range is simply the whole collection, here records 1 to 2.
    const MatchRange every = FindMatches(h.p, 0, "");
    EXPECT_EQ(every.first, 1);
    EXPECT_EQ(every.last, 2);
    EXPECT_FALSE(h.machine.screen.cursor().visible);
}

// One expected number is enough here, since the record shown and the browser's position agree when
// every record matches. ViewMatches below needs two.
struct BrowseCase {
    const char* name;
    int count;
    std::vector<std::string> keys;
    int shown;  // record on the screen when the script runs dry
};
class ViewEveryRecord : public ViewRecordsTest, public ::testing::WithParamInterface<BrowseCase> {};

// Browsing every record never leaves the records: the ends show the same record again.
TEST_P(ViewEveryRecord, StepsStayOnTheRecords) {
    const BrowseCase& c = GetParam();
    std::vector<CollectionRecord> records;
    for (int i = 1; i <= c.count; ++i)
        records.push_back(MakeRecord("Title " + std::to_string(i), i));
    Open(records);
    Keys(c.keys);
    EXPECT_TRUE(View(0, ""));
    EXPECT_EQ(ShownNumber(), "Record # " + std::to_string(c.shown));
    EXPECT_EQ(h.Cells(8, 19, 25), "Title " + std::to_string(c.shown));
    EXPECT_EQ(h.p.currentRecord, c.shown);
}

// Steps past an end are not counted. In LeftAfterTheEnd the three Rights go from 1 to 2, 3 and 3
// again, so a single Left already shows record 2.
INSTANTIATE_TEST_SUITE_P(
    Keys, ViewEveryRecord,
    ::testing::Values(
        BrowseCase{"OneRecordLeft", 1, {keys::kLeft}, 1},
        BrowseCase{"OneRecordRight", 1, {keys::kRight}, 1},
        BrowseCase{"OneRecordHome", 1, {keys::kHome}, 1},
        BrowseCase{"OneRecordEnd", 1, {keys::kEnd}, 1}, BrowseCase{"Right", 3, {keys::kRight}, 2},
        BrowseCase{"RightPastTheEnd", 3, {keys::kRight, keys::kRight, keys::kRight}, 3},
        BrowseCase{
            "LeftAfterTheEnd", 3, {keys::kRight, keys::kRight, keys::kRight, keys::kLeft}, 2},
        BrowseCase{"End", 3, {keys::kEnd}, 3},
        BrowseCase{"HomeFromTheEnd", 3, {keys::kEnd, keys::kHome}, 1}),
    ByCaseName());

// The position can be one beyond either end of the ten records, 0 or 11, while the last match
// found stays on the screen, so the two expectations are kept apart.
struct StepCase {
    const char* name;
    std::vector<int> hits;  // of 10 records, the ones named Hit
    std::vector<std::string> keys;
    int shown;    // record on the screen when the script runs dry
    int current;  // the browser's position then
};
class ViewMatches : public ViewRecordsTest, public ::testing::WithParamInterface<StepCase> {};

// A scan that finds nothing leaves the last match on the screen and the position beyond it.
TEST_P(ViewMatches, StepsSkipWhatDoesNotMatch) {
    const StepCase& c = GetParam();
    std::vector<CollectionRecord> records;
    for (int i = 1; i <= 10; ++i) {
        const bool hit = std::find(c.hits.begin(), c.hits.end(), i) != c.hits.end();
        // The inventory number equals the record number, so the test can tell that the window's
        // contents, and not just its heading, belong to the expected record.
        records.push_back(MakeRecord(hit ? "Hit" : "Miss", i));
    }
    Open(records);
    Keys(c.keys);
    EXPECT_TRUE(View(1, "hit"));
    EXPECT_EQ(ShownNumber(), "Record # " + std::to_string(c.shown));
    // Two columns are compared, so a digit left over from a wider number would fail the check.
    EXPECT_EQ(h.Cells(16, 16, 17), PadTo(std::to_string(c.shown), 2));  // the record's own field
    EXPECT_EQ(h.p.currentRecord, c.current);
}

// There are misses before, between and after these hits, so a step in either direction has records
// to pass over.
const std::vector<int> k259 = {2, 5, 9};
const std::string R = keys::kRight, L = keys::kLeft;

// From record 2, three Rights find 5 and 9, then scan past 10 and stop at 11 with 9 still shown.
// Left from 11 therefore finds 9 again, not 5. Left from 2 scans past record 1 and stops at 0, but
// with a match on record 1 itself, as in {1, 4}, Left stays at 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, ViewMatches,
    ::testing::Values(StepCase{"StartsOnTheFirstMatch", k259, {}, 2, 2},
                      StepCase{"Right", k259, {R}, 5, 5},
                      StepCase{"RightRight", k259, {R, R}, 9, 9},
                      StepCase{"RightPastTheLastMatch", k259, {R, R, R}, 9, 11},
                      StepCase{"LeftFromBeyondTheEnd", k259, {R, R, R, L}, 9, 9},
                      StepCase{"LeftLeftFromBeyondTheEnd", k259, {R, R, R, L, L}, 5, 5},
                      StepCase{"LeftBeforeTheFirstMatch", k259, {L}, 2, 0},
                      StepCase{"RightFromBeforeTheStart", k259, {L, R}, 2, 2},
                      StepCase{"Home", k259, {R, R, R, keys::kHome}, 2, 2},
                      StepCase{"End", k259, {L, keys::kEnd}, 9, 9},
                      StepCase{"FirstMatchIsRecordOne", {1, 4}, {L}, 1, 1},
                      StepCase{
                          "OtherKeysDoNothing",
                          k259,
                          {R, keys::kEnter, keys::kUp, keys::kDown, "x", keys::kF1, keys::kDel},
                          5,
                          5}),
    ByCaseName());

TEST_F(ViewRecordsTest, NoMatchShowsOnlyTheTotalAndKeysChangeNothing) {
    Open({MakeRecord("Doom", 1, 10), MakeRecord("Quake", 2, 5.5f)});
    EXPECT_TRUE(View(1, "zzz"));
    // The total covers the matches alone, so it is 0 here although the collection's prices add up
    // to 15.5.
    EXPECT_EQ(h.Cells(8, 60, 74), "║ $ 0         ║");
    EXPECT_EQ(h.Cells(4, 2, 58), Times(57, "▒"));  // no record window
    EXPECT_EQ(h.Cells(12, 2, 58), Times(57, "▒"));
    const MatchRange none = FindMatches(h.p, 1, "zzz");
    // Records count from 1, so 0 cannot be mistaken for a match.
    EXPECT_EQ(none.first, 0);
    EXPECT_EQ(none.last, 0);
    // All 25 rows as the view without keys left them; the second view must end on the same picture
    // after its six keys.
    const auto before = Screen();
    // Home and End have no match to go to; Left and Right find none.
    Keys({keys::kHome, keys::kEnd, keys::kLeft, keys::kRight, keys::kRight, keys::kHome});
    EXPECT_TRUE(View(1, "zzz"));
    EXPECT_EQ(Screen(), before);
}

struct TotalCase {
    const char* name;
    std::vector<float> prices;
    // Compared with both borders, so a number that ran over its space would show as a broken right
    // edge.
    std::string box;  // row 8, columns 60 to 74
};
class ViewTotal : public ViewRecordsTest, public ::testing::WithParamInterface<TotalCase> {};

// A total too long for the box keeps its magnitude and the box keeps its border.
TEST_P(ViewTotal, FitsTheBox) {
    std::vector<CollectionRecord> records;
    for (float price : GetParam().prices) records.push_back(MakeRecord("X", 0, price));
    Open(records);
    EXPECT_TRUE(View(0, ""));
    EXPECT_EQ(h.Cells(8, 60, 74), GetParam().box);
}

// Seven digits still fit as they are: 9999999 is shown in full. Eight switch to an exponent with
// four significant digits, so 12345678 becomes 1.235E+07. NegativeEightDigits reaches that size by
// adding: -6000000 and -6345678 make -12345678.
INSTANTIATE_TEST_SUITE_P(
    Totals, ViewTotal,
    ::testing::Values(TotalCase{"Sum", {10, 5.5f}, "║ $ 15.5      ║"},
                      TotalCase{"SevenDigits", {9999999}, "║ $ 9999999   ║"},
                      TotalCase{"NegativeFraction", {-1234.567f}, "║ $-1234.567  ║"},
                      TotalCase{"PowerOfTen", {1e8f}, "║ $ 1E+08     ║"},
                      TotalCase{"EightDigits", {12345678}, "║ $ 1.235E+07 ║"},
                      TotalCase{"NegativeEightDigits", {-6000000, -6345678}, "║ $-1.235E+07 ║"},
                      TotalCase{"NearTheFloatLimit", {3.3999e38f}, "║ $ 3.4E+38   ║"},
                      TotalCase{"Tiny", {0.00012345678f}, "║ $ 1.235E-04 ║"}),
    ByCaseName());

// A search without a match expects 0 for first, last and total. Otherwise first and last only
// bound the matches: records between them may fail the search, as 3 and 4 do between the hits 2
// and 5 above.
struct MatchCase {
    const char* name;
    std::vector<CollectionRecord> records;
    int field;
    std::string text;  // as typed
    int first, last;
    float total;
};
class FindMatchesTable : public ViewRecordsTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(FindMatchesTable, FindsFirstLastAndTotal) {
    const MatchCase& c = GetParam();
    Open(c.records);
    const MatchRange found = FindMatches(h.p, c.field, c.text);
    EXPECT_EQ(found.first, c.first);
    EXPECT_EQ(found.last, c.last);
    // Exact equality is meant: the expected totals are sums that single precision holds exactly,
    // or the price of a single record.
    EXPECT_EQ(found.totalPrice, c.total);
}

// Prices 1, 2, 4 and 8, so that the total says which records matched.
const std::vector<CollectionRecord> kNames = {MakeRecord("Doom", 0, 1), MakeRecord("Doom II", 0, 2),
                                              MakeRecord("Doomsday", 0, 4),
                                              MakeRecord("Quake", 0, 8)};
// The prices again tell the matches apart. The prefix 1 takes 1, 12 and 100 for a total of 7, and
// leaves out -1, whose text starts with the minus sign.
const std::vector<CollectionRecord> kInventory = {MakeRecord("A", 1, 1), MakeRecord("B", 12, 2),
                                                  MakeRecord("C", 100, 4), MakeRecord("D", -1, 8)};
// The first price is searched as .5, without a leading zero, which is why the text 0 finds
// nothing.
const std::vector<CollectionRecord> kPrices = {MakeRecord("A", 0, 0.5f),
                                               MakeRecord("B", 0, 19.95f)};

// A typed space counts as part of the text. "DOOM " matches Doom and Doom II but not Doomsday, for
// a total of 1 + 2 = 3. For the inventory number, a space on either side pins that end of the
// number: "12 " finds 12, and " 1" finds 1 but neither 12 nor 100.
INSTANTIATE_TEST_SUITE_P(
    Searches, FindMatchesTable,
    ::testing::Values(
        MatchCase{"NamePrefix", kNames, 1, "DOOM", 1, 3, 7},
        MatchCase{"NameWithTrailingSpace", kNames, 1, "DOOM ", 1, 2, 3},
        MatchCase{"NameLaterRecord", kNames, 1, "QUAKE", 4, 4, 8},
        MatchCase{"LowerCaseStoredIsUpperCased", {MakeRecord("doom", 0, 3)}, 1, "DOOM", 1, 1, 3},
        MatchCase{"LowerCaseTypedIsUpperCased", kNames, 1, "dOoM", 1, 3, 7},
        // A to z only: an accented letter is compared as it stands (\x82 is é, \x90 É).
        MatchCase{
            "AccentedLettersKeepTheirCase", {MakeRecord("\x82t\x82", 0, 3)}, 1, "\x90T", 0, 0, 0},
        MatchCase{
            "AccentedLetterAsStored", {MakeRecord("\x82t\x82", 0, 3)}, 1, "\x82T\x82", 1, 1, 3},
        MatchCase{"EmptyTextMatchesAll", kNames, 1, "", 1, 4, 15},
        MatchCase{"CompanyField", kNames, 2, "DOOM II C", 2, 2, 2},
        MatchCase{"TextLongerThanTheField", kNames, 4, "19944", 0, 0, 0},
        MatchCase{"YearField", kNames, 4, "1994", 1, 4, 15},
        MatchCase{"InventoryPrefix", kInventory, 9, "1", 1, 3, 7},
        MatchCase{"InventoryNegative", kInventory, 9, "-1", 4, 4, 8},
        MatchCase{"InventoryTrailingSpaceWantsTheWholeKey", kInventory, 9, "12 ", 2, 2, 2},
        MatchCase{"InventoryLeadingSpaceWantsTheWholeKey", kInventory, 9, " 1", 1, 1, 1},
        MatchCase{"PriceWithoutLeadingZero", kPrices, 10, ".5", 1, 1, 0.5f},
        MatchCase{"PriceZeroIsNoPrefixOfPointFive", kPrices, 10, "0", 0, 0, 0},
        MatchCase{"PriceWhole", kPrices, 10, "19", 2, 2, 19.95f},
        MatchCase{"PriceOneDecimal", kPrices, 10, "19.9", 2, 2, 19.95f},
        MatchCase{"PriceExact", kPrices, 10, "19.95", 2, 2, 19.95f},
        MatchCase{"PriceLongerThanTheKey", kPrices, 10, "19.950", 0, 0, 0},
        MatchCase{"EveryRecord", kNames, 0, "ZZZ", 1, 4, 15},
        // Each partial sum is single precision: 2^24 + 1 rounds back to 2^24.
        MatchCase{"SumsInSinglePrecision",
                  {MakeRecord("A", 0, 16777216), MakeRecord("A", 0, 1), MakeRecord("A", 0, 1)},
                  1,
                  "A",
                  1,
                  3,
                  16777216}),
    ByCaseName());

// With three records the position ends at 5, not 3 or 4, and the work record holds what an
// all-zero record decodes to. After TotalPrice a caller must therefore set the position and load a
// record again before using either.
TEST_F(ViewRecordsTest, TotalPriceReadsOnePastTheEnd) {
    Open({MakeRecord("A", 0, 16777216), MakeRecord("B", 0, 1), MakeRecord("C", 0, 1)});
    // The two prices of 1 are lost to rounding one at a time; added together first, they would
    // have made 16777218.
    EXPECT_EQ(TotalPrice(h.p), 16777216);
    EXPECT_EQ(h.p.currentRecord, 5);
    RecordBytes zeros{};
    EXPECT_EQ(h.p.workRecord, DecodeRecord(zeros));
}

}  // namespace
}  // namespace tally::test

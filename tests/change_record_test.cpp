// SPDX-License-Identifier: MIT
// Changing a record by number: the prompt, the field edits over the record window, and what
// reaches the file.
#include "ops/change_record.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "kit/console.h"
#include "machine/numbers_and_text.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

// A test opens a collection, queues keys and calls Run, often more than once. A later run starts
// again at the number prompt with the file as the earlier one left it, which is why the record
// number is typed anew.
class ChangeRecordTest : public ::testing::Test {
  protected:
    Harness h;

    // Records "Title 1" to "Title n", inventory i, price i.
    void Open(int count) {
        std::vector<CollectionRecord> records;
        for (int i = 1; i <= count; ++i)
            records.push_back(MakeRecord("Title " + std::to_string(i), i, static_cast<float>(i)));
        Open(records);
    }
    void Open(const std::vector<CollectionRecord>& records) { h.OpenCollection(records); }
    void Script(const std::vector<std::string>& keys) { h.script().Keys(keys); }
    void Enters(int n) {
        for (int i = 0; i < n; ++i) h.script().Key(keys::kEnter);
    }
    // True when the queued keys ran out while the procedure still waited for one, which leaves the
    // screen and cursor to be inspected at that point; false when the procedure returned by
    // itself.
    bool Run() {
        return h.RunUntilDry([&] { ChangeRecord(h.p); });
    }
    const Cursor& cursor() const { return h.machine.screen.cursor(); }
};

const std::string kClear(20, '\x08');  // Backspaces enough to empty any field

TEST_F(ChangeRecordTest, EmptyCollectionSaysNoRecordsForOneKey) {
    Open(0);
    h.script().Key("x");
    // False: the single key was enough to leave the message, and no prompt followed it.
    EXPECT_FALSE(Run());
    EXPECT_EQ(h.Cells(9, 25, 55), "║          No Records         ║");
    EXPECT_EQ(h.Cells(11, 25, 55), "║  Press any key to continue  ║");
}

TEST_F(ChangeRecordTest, PromptScreen) {
    Open(3);
    // With no key queued the run stops at the first prompt, so the screen is seen before any
    // input.
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.Cells(5, 3, 38), "╔" + Times(34, "═") + "╗");
    EXPECT_EQ(h.Cells(6, 3, 40), "║" + PadTo("          Change Record", 34) + "║░░");
    EXPECT_EQ(h.Cells(8, 3, 40), "║" + PadTo(" Number of Record to Change:", 34) + "║░░");
    EXPECT_EQ(h.At(8, 33).bg, h.p.colors.highlightBg);
    EXPECT_EQ(h.At(8, 37).bg, h.p.colors.highlightBg);  // five digits: every 16-bit number
    EXPECT_EQ(h.Cells(8, 38, 38), "║");
    // The number field starts at column 33 and is still empty, so the cursor stands on its first
    // cell.
    EXPECT_EQ(cursor().row, 8);
    EXPECT_EQ(cursor().column, 33);
}

TEST_F(ChangeRecordTest, EscUpOrDownAtThePromptReturns) {
    for (const std::string& key : {keys::kEsc, keys::kUp, keys::kDown}) {
        // A harness for each key, so that no screen, queued key or write count carries over from
        // the one before; the collection is therefore written and opened here instead of through
        // the fixture.
        Harness fresh;
        WriteCollection("C", {MakeRecord("A")});
        fresh.p.collectionName = "C";
        fresh.machine.files.OpenRandom("C", 1, kRecordLength);
        // The typed 1 is a valid record number, so it is the key after it, not a refusal, that
        // decides what happens.
        fresh.script().Type("1").Key(key);
        EXPECT_FALSE(fresh.RunUntilDry([&] { ChangeRecord(fresh.p); }));
        EXPECT_EQ(fresh.machine.files.writes(), 0u);
    }
}

struct RefusedCase {
    const char* name;
    std::string typed;
};
class ChangeRecordRefused : public ChangeRecordTest,
                            public ::testing::WithParamInterface<RefusedCase> {};

// A number outside 1 to the count is edited again, as typed, with no message.
TEST_P(ChangeRecordRefused, LeavesThePromptInPlace) {
    Open(6);
    h.script().Type(GetParam().typed).Key(keys::kEnter);
    EXPECT_TRUE(Run());
    // Four cells hold the longest of the typed texts, which have three characters, and show that
    // nothing was added after them.
    EXPECT_EQ(h.Cells(8, 33, 36), PadTo(GetParam().typed, 4));
    EXPECT_EQ(cursor().row, 8);
    // The cursor stands just after the text: column 36 for "abc", and 33 for the empty entry.
    EXPECT_EQ(cursor().column, 33 + static_cast<int>(GetParam().typed.size()));
    // The prompt's box starts at row 5, so row 4 still shows the plain background unless the
    // record window was drawn.
    EXPECT_EQ(h.Cells(4, 2, 55), Times(54, "▒"));  // no record window
}

// With six records, 7 is the first number too high. 0.5 lies halfway between 0 and 1 and goes to
// the even 0, which is below the first record.
INSTANTIATE_TEST_SUITE_P(Numbers, ChangeRecordRefused,
                         ::testing::Values(RefusedCase{"Zero", "0"}, RefusedCase{"Letters", "abc"},
                                           RefusedCase{"BeyondTheCount", "7"},
                                           RefusedCase{"Negative", "-1"}, RefusedCase{"Empty", ""},
                                           RefusedCase{"HalfRoundsToZero", "0.5"},
                                           RefusedCase{"Huge", "1E9"}),
                         ByCaseName());

TEST_F(ChangeRecordTest, NumbersPast16BitsReachTheEndOfALargeFile) {
    Open(0);
    // Stretches the file to 40000 records without writing them one by one. That count is above
    // 32767, so a signed 16-bit record number could not reach the last one.
    std::filesystem::resize_file("C", 40000 * kRecordLength);
    h.script().Type("4E5").Key(keys::kEnter);
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.Cells(8, 33, 36), "4E5 ");  // past the file: refused
    EXPECT_EQ(h.Cells(4, 2, 55), Times(54, "▒"));
    // 4E4 is 40000, exactly the last record, where 4E5 before it was ten times too high; both use
    // the exponent form that the prompt accepts.
    h.script().Type("4E4").Key(keys::kEnter);
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.Cells(7, 4, 19), "Record # 40000  ");
}

struct PickCase {
    const char* name;
    std::string text;
    int record;
};
class ChangeRecordPick : public ChangeRecordTest, public ::testing::WithParamInterface<PickCase> {};

// The number rounds to nearest, a half to the even neighbour; spaces around it do not count.
TEST_P(ChangeRecordPick, ShowsTheRecordAndEditsItsName) {
    Open(6);
    h.script().Type(GetParam().text).Key(keys::kEnter);
    EXPECT_TRUE(Run());
    const std::string n = std::to_string(GetParam().record);
    EXPECT_EQ(h.Cells(5, 16, 28), "Change Record");
    // The space after the number is part of the check: it would fail if another digit followed.
    EXPECT_EQ(h.Cells(7, 4, 14), "Record # " + n + " ");
    EXPECT_EQ(h.Cells(8, 19, 38), PadTo("Title " + n, 20));
    EXPECT_EQ(h.At(8, 19).bg, h.p.colors.highlightBg);
    EXPECT_EQ(cursor().row, 8);
    // The edit opens behind the text and not behind its padding: "Title 2" has 7 characters from
    // column 19, so the cursor is at 26.
    EXPECT_EQ(cursor().column, 26);
}

// The two halves are needed together: rounding halves up would give 3 for 2.5, and cutting the
// fraction off would give 3 for 3.5.
INSTANTIATE_TEST_SUITE_P(Numbers, ChangeRecordPick,
                         ::testing::Values(PickCase{"HalfDownToEven", "2.5", 2},
                                           PickCase{"HalfUpToEven", "3.5", 4},
                                           PickCase{"SpacesAround", " 3 ", 3},
                                           PickCase{"Last", "6", 6}, PickCase{"First", "1", 1}),
                         ByCaseName());

struct ConfirmCase {
    const char* name;
    int count;
    int record;
    // Column of the box's right frame. The left one is at 5, so 33 leaves 27 cells inside, one
    // more than " Press any key to continue" needs; a second digit in the record number moves the
    // edge to 34.
    int rightEdge;
};
class ChangeRecordConfirm : public ChangeRecordTest,
                            public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ChangeRecordConfirm, BoxFitsTheNumberAndThePromptOffersItAgain) {
    const ConfirmCase& c = GetParam();
    Open(c.count);
    const std::string n = std::to_string(c.record);
    h.script().Type(n).Key(keys::kEnter);
    // One Enter for each of the ten fields. The last one saves the record, and the run then stops
    // at the confirmation, which finds no key to close it.
    Enters(10);
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.Cells(5, 5, c.rightEdge + 2), "╔" + Times(c.rightEdge - 6, "═") + "╗▒▒");
    const auto inner = static_cast<std::size_t>(c.rightEdge - 6);
    EXPECT_EQ(h.Cells(6, 5, c.rightEdge), "║" + PadTo(" Record #" + n + " Changed ", inner) + "║");
    EXPECT_EQ(h.Cells(8, 5, c.rightEdge), "║" + PadTo(" Press any key to continue", inner) + "║");
    EXPECT_FALSE(cursor().visible);
    h.script().Type(n).Key(keys::kEnter);
    Enters(10);
    // The extra key closes the confirmation, so this run goes on to the next prompt and stops
    // there with the number just used already filled in.
    h.script().Key("x");
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.Cells(8, 33, 36), PadTo(n, 4));
}

INSTANTIATE_TEST_SUITE_P(Records, ChangeRecordConfirm,
                         ::testing::Values(ConfirmCase{"OneDigit", 6, 5, 33},
                                           ConfirmCase{"TwoDigits", 12, 12, 34}),
                         ByCaseName());

TEST_F(ChangeRecordTest, EnterOnEveryFieldWritesTheRecordBackAsShown) {
    // The changed record lies between two others, so that a write at the wrong offset would show
    // in a neighbour.
    CollectionRecord lead = MakeRecord("Lead", -10000, 1.23456789f);
    SetFieldText(lead, 1, "  Lead");
    Open({MakeRecord("A"), lead, MakeRecord("C")});
    h.script().Type("2").Key(keys::kEnter);
    Enters(10);
    EXPECT_TRUE(Run());
    const auto records = ReadCollection("C");
    ASSERT_EQ(records.size(), 3u);
    CollectionRecord expected = lead;
    SetFieldText(expected, 1, "Lead");  // leading spaces are not offered
    // The price's text was not changed, so it keeps every digit, not its seven-digit display form.
    EXPECT_EQ(records[1], expected);
    EXPECT_EQ(records[0], MakeRecord("A"));
    EXPECT_EQ(records[2], MakeRecord("C"));
    // The whole record goes out in one write after the last field, not in one per field.
    EXPECT_EQ(h.machine.files.writes(), 1u);
}

TEST_F(ChangeRecordTest, NumbersLongerThanTheirFieldAreOfferedWhole) {
    Open({MakeRecord("A", -10000, 12345678)});
    h.script().Type("1").Key(keys::kEnter);
    // Eight Enters pass the text fields, so the run stops in the inventory number.
    Enters(8);
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.Cells(16, 16, 22), "-10000 ");
    // All six characters of "-10000" are offered from column 16, with the cursor behind them at
    // 22.
    EXPECT_EQ(cursor().column, 22);
    h.script().Type("1").Key(keys::kEnter);
    // One Enter more than in the run before, so this one passes the inventory number and stops in
    // the price.
    Enters(9);
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.Cells(16, 16, 21), "-10000");
    // 12345678 has eight digits and is shown rounded to seven, in exponent form. Reading that text
    // back would give 12345680, which is why the stored price is compared at the end.
    EXPECT_EQ(h.Cells(17, 12, 24), "1.234568E+07 ");
    EXPECT_EQ(cursor().row, 17);
    EXPECT_EQ(cursor().column, 24);
    h.script().Type("1").Key(keys::kEnter);
    Enters(10);
    EXPECT_TRUE(Run());
    const auto records = ReadCollection("C");
    EXPECT_EQ(records[0].inventoryNo, -10000);
    EXPECT_EQ(records[0].price, 12345678.0f);  // passed through: not its display form
}

TEST_F(ChangeRecordTest, ANegativeNumberShowsOneMinusWhileItIsEdited) {
    Open({MakeRecord("A", -5, -1.5f)});
    h.script().Type("1").Key(keys::kEnter);
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.Cells(16, 4, 18), "Inventory #-5  ");  // as the window shows it
    h.script().Type("1").Key(keys::kEnter);
    Enters(9);
    EXPECT_TRUE(Run());
    // The window puts the minus at column 15, but the edit field starts at 16. Opening the edit
    // has to blank column 15, or the number would read "--5".
    EXPECT_EQ(h.Cells(16, 4, 21), "Inventory # -5    ");
    EXPECT_EQ(h.Cells(17, 4, 19), "Price $ -1.5    ");
}

TEST_F(ChangeRecordTest, TypedLeadingSpacesAreStoredAndNotOfferedBack) {
    Open(2);
    // Home puts the two spaces before the title. Enter accepts the field, and Up comes back from
    // the second field to the first, so the run stops where the name is offered again.
    h.script()
        .Type("1")
        .Key(keys::kEnter)
        .Key(keys::kHome)
        .Type("  ")
        .Key(keys::kEnter)
        .Key(keys::kUp);
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.Cells(8, 19, 38), PadTo("Title 1", 20));
    // 19 plus the 7 characters of "Title 1": the two leading spaces are gone from the edit text.
    EXPECT_EQ(cursor().column, 26);
    // The first run stopped before the record was saved, so the file still holds "Title 1" and the
    // spaces are typed again. This time the ten Enters carry them through to the file.
    h.script().Type("1").Key(keys::kEnter).Key(keys::kHome).Type("  ");
    Enters(10);
    EXPECT_TRUE(Run());
    EXPECT_EQ(ReadCollection("C")[0].name, PadTo("  Title 1", 20));
}

TEST_F(ChangeRecordTest, EscInThePriceAbandonsEveryChange) {
    Open(3);
    const std::vector<std::uint8_t> before = ReadBytes("C");
    h.script().Type("2").Key(keys::kEnter);
    // Nine fields are emptied, given a 9 and accepted, so there are real changes to lose when Esc
    // comes in the tenth.
    for (int field = 1; field <= 9; ++field) h.script().Type(kClear + "9").Key(keys::kEnter);
    h.script().Type(kClear + "9").Key(keys::kEsc);
    EXPECT_FALSE(Run());
    EXPECT_EQ(ReadBytes("C"), before);
    // The byte comparison alone would miss a write that put the same bytes back; the count does
    // not.
    EXPECT_EQ(h.machine.files.writes(), 0u);
}

struct NumberFieldCase {
    const char* name;
    std::vector<std::string> keys;  // from field 1 of record 1
    int row, column;                // where the edit stands when the script runs dry
    std::string shown;              // the field's text then
    std::vector<std::string> mend;  // keys that give it a stored form and write the record
    int inventoryNo;                // in the file afterwards
    float price;
};
class ChangeRecordNumbers : public ChangeRecordTest,
                            public ::testing::WithParamInterface<NumberFieldCase> {};

// A number with no stored form keeps the user in its field with the text as typed.
TEST_P(ChangeRecordNumbers, RefusedUntilItHasAStoredForm) {
    const NumberFieldCase& c = GetParam();
    Open(1);
    h.script().Type("1").Key(keys::kEnter);
    Script(c.keys);
    EXPECT_TRUE(Run());
    EXPECT_EQ(cursor().row, c.row);
    EXPECT_EQ(cursor().column, c.column);
    // The text ends just before the cursor, so its first cell follows from its length: "99999"
    // with the cursor at 21 is read from columns 16 to 20.
    EXPECT_EQ(h.Cells(c.row, c.column - static_cast<int>(c.shown.size()), c.column - 1), c.shown);
    EXPECT_EQ(h.machine.files.writes(), 0u);
    // Nothing was saved by the first run, so the same keys lead to the same refusal; the mending
    // keys then go on from there.
    h.script().Type("1").Key(keys::kEnter);
    Script(c.keys);
    Script(c.mend);
    EXPECT_TRUE(Run());
    ASSERT_EQ(h.machine.files.writes(), 1u);
    EXPECT_EQ(ReadCollection("C")[0].inventoryNo, c.inventoryNo);
    EXPECT_EQ(ReadCollection("C")[0].price, c.price);
}

// Enters through the eight text fields, from the name to the sound, which leaves the edit in the
// inventory number.
const std::vector<std::string> kToInventory(8, keys::kEnter);
const std::string B = keys::kBackspace, E = keys::kEnter;

// Takes its first list by value, so the shared kToInventory stays as it is for the other cases.
std::vector<std::string> Then(std::vector<std::string> first,
                              const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// The values lie just outside what the record can hold: 99999 and -40000 do not fit 16 bits, 1E39
// is past the largest binary32 number, and 1E400 is past a double too. Backspaces then shorten the
// text to one that fits: 9999, "-4E" read as -4, "1E3" as 1000, and "1E" as 1. An inventory case
// needs two Enters afterwards, as the price still follows; a price case needs one.
INSTANTIATE_TEST_SUITE_P(
    Fields, ChangeRecordNumbers,
    ::testing::Values(NumberFieldCase{"Inventory99999",
                                      Then(kToInventory, {kClear, "99999", E}),
                                      16,
                                      21,
                                      "99999",
                                      {B, E, E},
                                      9999,
                                      1},
                      NumberFieldCase{"InventoryUpIsRefusedToo",
                                      Then(kToInventory, {kClear, "-4E4", keys::kUp}),
                                      16,
                                      20,
                                      "-4E4",
                                      {B, E, E},
                                      -4,
                                      1},
                      NumberFieldCase{"Price1E39",
                                      Then(kToInventory, {E, kClear, "1E39", E}),
                                      17,
                                      16,
                                      "1E39",
                                      {B, E},
                                      1,
                                      1000},
                      NumberFieldCase{"PriceBeyondDoubleDownIsRefusedToo",
                                      Then(kToInventory, {E, kClear, "1E400", keys::kDown}),
                                      17,
                                      17,
                                      "1E400",
                                      {B, B, B, E},
                                      1,
                                      1}),
    ByCaseName());

TEST_F(ChangeRecordTest, InventoryTextThatIsNoNumberStoresZero) {
    Open(1);
    h.script().Type("1").Key(keys::kEnter);
    // Unlike a number out of range, this text does not hold the user in the field: the first Enter
    // leaves the inventory number and the second, in the price, saves the record.
    Script(Then(kToInventory, {kClear, "abc", E, E}));
    EXPECT_TRUE(Run());
    EXPECT_EQ(ReadCollection("C")[0].inventoryNo, 0);
}

}  // namespace
}  // namespace tally::test

// SPDX-License-Identifier: MIT
// Entering records: what the fields show as the user moves through them, and the bytes that
// reach the file.
#include "ops/enter_records.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "kit/console.h"
#include "machine/numbers_and_text.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

using namespace std::string_literals;

// Drives record entry with scripted keys and checks both what the user would see, as cells,
// colours and cursor, and the bytes left in the collection file. A test first writes a collection
// if it needs one, opens it with Open, queues its keys and then calls Run, which plays them
// through EnterRecords. A script that runs out stops an entry still waiting for input, so a test
// can look at the screen in the middle of an edit. The parameterized fixtures reuse these helpers
// for tables of number conversions and of moves between fields.
class EnterRecordsTest : public ::testing::Test {
  protected:
    Harness h;

    // Opens "C" as it stands (a test may have written it first).
    void Open() {
        h.p.collectionName = "C";
        h.machine.files.OpenRandom("C", 1, kRecordLength);
    }
    void Script(const std::vector<std::string>& keys) { h.script().Keys(keys); }
    // Ten field texts, each ended with Enter.
    void TypeRecord(const std::vector<std::string>& texts) {
        // An empty text queues just the Enter, which leaves that field blank.
        for (const auto& text : texts) h.script().Type(text).Key(keys::kEnter);
    }
    // True means the keys ran out while entry was still waiting for more; false means EnterRecords
    // returned by itself, as it does after Esc.
    bool Run() {
        return h.RunUntilDry([&] { EnterRecords(h.p); });
    }
};

// Takes a std::string so that NUL bytes inside the text survive. The expected record below has one
// in its inventory number, hence the s suffix on that literal.
std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST_F(EnterRecordsTest, WritesTheTrimmedTextsAndTheConvertedNumbers) {
    Open();
    TypeRecord({"  Doom  ", "id Software", " Game", "1993", "2", "3.5", "VGA", "SoundBlaster",
                "12.5", "19.95"});
    h.script().Key(keys::kEsc);
    EXPECT_FALSE(Run());
    // Made by hand: the texts space-padded, 12 as a little-endian int16 at 111, the binary32
    // nearest to 19.95 (0x419F999A) little-endian at 113.
    const std::vector<std::uint8_t> expected = Bytes(
        "Doom                "
        "id Software         "
        "Game                "
        "1993"
        "2  "
        "3.5 "
        "VGA                 "
        "SoundBlaster        "
        "\x0C\x00\x9A\x99\x9F\x41"s);
    // The eight text widths 20, 20, 20, 4, 3, 4, 20 and 20 add up to 111; the int16 and the
    // binary32 bring the record to 117.
    ASSERT_EQ(expected.size(), 117u);
    EXPECT_EQ(ReadBytes("C"), expected);
}

TEST_F(EnterRecordsTest, EnterOnEveryFieldWritesSpacesAndZeros) {
    Open();
    TypeRecord(std::vector<std::string>(10, ""));
    EXPECT_TRUE(Run());
    // Blank text fields are stored as spaces, but the 2 + 4 bytes of the two blank numbers are
    // zeros.
    std::vector<std::uint8_t> expected(111, ' ');
    expected.resize(117, 0);
    EXPECT_EQ(ReadBytes("C"), expected);
}

TEST_F(EnterRecordsTest, NumbersRunOnFromTheFile) {
    Open();
    // No keys are queued, so this run stops at the empty window and writes nothing; the next run
    // therefore still enters record 1.
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.Cells(7, 4, 14), "Record # 1 ");
    TypeRecord({"Doom", "", "", "", "", "", "", "", "", ""});
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.Cells(7, 4, 14), "Record # 2 ");
    // The next window is empty and starts at field 1.
    EXPECT_EQ(h.Cells(8, 4, 38), PadTo("SoftWare Name:", 35));
    EXPECT_EQ(h.machine.screen.cursor().row, 8);
    EXPECT_EQ(ReadCollection("C").size(), 1u);
}

TEST_F(EnterRecordsTest, TailOfAPartialRecordIsOverwritten) {
    WriteCollection("C", {MakeRecord("Doom"), MakeRecord("Quake")});
    std::vector<std::uint8_t> bytes = ReadBytes("C");
    bytes.push_back(0xAA);  // 235 bytes: two records and a stray byte
    WriteBytes("C", bytes);
    Open();
    EXPECT_TRUE(Run());
    // 235 / 117 gives 2 whole records, so the stray byte does not count and entry goes on with
    // record 3, at offset 2 * 117 = 234.
    EXPECT_EQ(h.Cells(7, 4, 14), "Record # 3 ");
    TypeRecord({"Heretic", "", "", "", "", "", "", "", "7", ""});
    EXPECT_TRUE(Run());
    const std::vector<std::uint8_t> after = ReadBytes("C");
    // 3 * 117: the new record replaced the stray byte. Appending after it would have given 352.
    ASSERT_EQ(after.size(), 351u);
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 234, bytes.begin()));
    EXPECT_EQ(std::string(after.begin() + 234, after.begin() + 241), "Heretic");
    EXPECT_EQ(ReadCollection("C")[2].inventoryNo, 7);
}

// The two texts are typed into the ninth and tenth fields; the two numbers are what the file must
// then hold.
struct ConversionCase {
    const char* name;
    const char* inventoryText;
    const char* priceText;
    int inventoryNo;
    float price;
};
class EnterRecordsConversion : public EnterRecordsTest,
                               public ::testing::WithParamInterface<ConversionCase> {};

// Integers round to nearest with ties to even; text that is not a number gives 0.
TEST_P(EnterRecordsConversion, StoresTheNumberTextValueReads) {
    const ConversionCase& c = GetParam();
    Open();
    TypeRecord({"X", "", "", "", "", "", "", "", c.inventoryText, c.priceText});
    EXPECT_TRUE(Run());
    const auto records = ReadCollection("C");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].inventoryNo, c.inventoryNo);
    // Compared exactly, so the stored price has to be the same binary32 value as the float literal
    // in the table.
    EXPECT_EQ(records[0].price, c.price);
}

// The ties show the rounding: 12.5 goes down to 12, 13.5 up to 14 and -2.5 to -2. E and D both
// introduce an exponent, so 1D2 is 100, while a leading dollar sign makes the text no number.
INSTANTIATE_TEST_SUITE_P(
    Texts, EnterRecordsConversion,
    ::testing::Values(ConversionCase{"HalfDownToEven", "12.5", "19.95", 12, 19.95f},
                      ConversionCase{"HalfUpToEven", "13.5", ".5", 14, 0.5f},
                      ConversionCase{"ExponentLetters", "1e3", "1D2", 1000, 100.0f},
                      ConversionCase{"NotANumber", "abc", "abc", 0, 0.0f},
                      ConversionCase{"NegativeHalfAndDollar", "-2.5", "$5", -2, 0.0f},
                      ConversionCase{"Negative", "-3E4", "-1.5", -30000, -1.5f},
                      ConversionCase{"Largest", "32767", "3E38", 32767, 3e38f}),
    ByCaseName());

// An entry of keys may be a whole text, such as "99999". The cursor is expected just after the
// shown text, so column also fixes where the field starts.
struct MoveCase {
    const char* name;
    std::vector<std::string> keys;
    int row;            // of the field being edited when the script runs dry
    int column;         // of the cursor
    std::string shown;  // in that field
};
class EnterRecordsMoves : public EnterRecordsTest,
                          public ::testing::WithParamInterface<MoveCase> {};

// A number that has no stored form keeps the user in its field, whichever key leaves it.
TEST_P(EnterRecordsMoves, EditStaysOrMoves) {
    const MoveCase& c = GetParam();
    Open();
    Script(c.keys);
    EXPECT_TRUE(Run());
    const Cursor& cursor = h.machine.screen.cursor();
    EXPECT_EQ(cursor.row, c.row);
    EXPECT_EQ(cursor.column, c.column);
    // With the cursor at 23 and "Doom" shown, the field starts at 23 - 4 = 19 and its text fills
    // cells 19 to 22. An empty text gives the range 19 to 18, which must read back as an empty
    // string.
    const int fieldColumn = c.column - static_cast<int>(c.shown.size());
    EXPECT_EQ(h.Cells(c.row, fieldColumn, fieldColumn + static_cast<int>(c.shown.size()) - 1),
              c.shown);
    // The highlight background tells the field being edited from one that merely shows its text.
    EXPECT_EQ(h.At(c.row, fieldColumn).bg, h.p.colors.highlightBg);
    EXPECT_EQ(h.machine.files.FileLength(1), 0);
}

// Leaves the first eight fields blank, so that editing goes on in the inventory number on row 16;
// one more Enter leads to the price on row 17.
const std::vector<std::string> kEightEnters(8, keys::kEnter);

// Takes first by value, so the shared kEightEnters stays as it is for the other cases.
std::vector<std::string> After(std::vector<std::string> first,
                               const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// The refused inventory numbers lie outside -32768 to 32767: 99999 above it and -4E4, that is
// -40000, below. 1E39 fits a double but not a binary32, whose largest value is about 3.4E38; 1E400
// does not even fit a double.
INSTANTIATE_TEST_SUITE_P(
    Keys, EnterRecordsMoves,
    ::testing::Values(
        MoveCase{"UpOnTheFirstFieldStays", {keys::kUp}, 8, 19, ""},
        MoveCase{"DownMovesOn", {"a", keys::kDown}, 9, 22, ""},
        MoveCase{"UpShowsTheTrimmedText", {"  Doom ", keys::kEnter, keys::kUp}, 8, 23, "Doom"},
        MoveCase{"DownOnTheLastFieldStays", After(kEightEnters, {keys::kEnter, "5", keys::kDown}),
                 17, 13, "5"},
        MoveCase{"InventoryAbove16BitsEnter", After(kEightEnters, {"99999", keys::kEnter}), 16, 21,
                 "99999"},
        MoveCase{"InventoryAbove16BitsUp", After(kEightEnters, {"99999", keys::kUp}), 16, 21,
                 "99999"},
        MoveCase{"InventoryBelow16BitsDown", After(kEightEnters, {"-4E4", keys::kDown}), 16, 20,
                 "-4E4"},
        MoveCase{"PriceBeyondSinglePrecision",
                 After(kEightEnters, {keys::kEnter, "1E39", keys::kEnter}), 17, 16, "1E39"},
        MoveCase{"PriceBeyondDoublePrecision",
                 After(kEightEnters, {keys::kEnter, "1E400", keys::kEnter}), 17, 17, "1E400"}),
    ByCaseName());

// One Backspace turns the refused 99999 into 9999, which fits. In the price, two turn 1E39 into
// 1E, and the 5 makes it 1E5, so a refused text must stay in its field for further editing.
TEST_F(EnterRecordsTest, RefusedNumberIsWrittenOnceMended) {
    Open();
    Script(
        After(kEightEnters, {"99999", keys::kEnter, keys::kBackspace, keys::kEnter, "1E39",
                             keys::kEnter, keys::kBackspace, keys::kBackspace, "5", keys::kEnter}));
    EXPECT_TRUE(Run());
    const auto records = ReadCollection("C");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].inventoryNo, 9999);
    EXPECT_EQ(records[0].price, 1e5f);
}

TEST_F(EnterRecordsTest, EscOnThePriceWritesNothing) {
    WriteCollection("C", {MakeRecord("Doom")});
    Open();
    TypeRecord({"Quake", "id", "Game", "1996", "1", "CD", "SVGA", "SB16", "5"});
    h.script().Type("9").Key(keys::kEsc);
    EXPECT_FALSE(Run());
    EXPECT_EQ(ReadBytes("C").size(), 117u);
    // The length alone would not reveal a rewrite of the existing record, so the writes are
    // counted too.
    EXPECT_EQ(h.machine.files.writes(), 0u);
}

}  // namespace
}  // namespace tally::test

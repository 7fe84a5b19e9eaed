// SPDX-License-Identifier: MIT
// The field editor's keys, as the user sees them in the field.
#include "kit/field_editor.h"

#include <gtest/gtest.h>

#include "kit/console.h"
#include "machine/cp437.h"
#include "machine/numbers_and_text.h"
#include "support/case_names.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

// Plays scripted keys into a single edit field and checks the returned text, the key that ended
// the edit, the painted cells and the cursor. Most behaviour sits in one table, whose cases are
// run twice: first until the keys run out, to see the cursor in mid-edit, then with Enter, to get
// the result. Separate tests cover the field's colours, the other keys that end an edit, and a
// periodic event that moves the cursor while the field waits.
const std::string kTab(1, '\t');
// The length is given because the key starts with NUL; without it the string would come out empty.
const std::string kPgUp("\0I", 2);
const std::string kF2("\0<", 2);

struct EditCase {
    const char* name;
    std::string initial;
    int width;
    // One key per entry; Chars splits a text into such entries.
    std::vector<std::string> keys;  // Enter follows
    std::string expected;
    int cursorColumn;  // before Enter, from the field's first column 10
};

class EditFieldKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditFieldKeys, EditsAsTheKeyTableSays) {
    const EditCase& c = GetParam();
    Harness h;
    for (const auto& key : c.keys) h.script().Key(key);
    std::string result;
    // Run once without Enter to see the cursor, then finish with Enter.
    h.RunUntilDry([&] { result = EditField(h.p, c.initial, 5, 10, c.width); });
    EXPECT_EQ(h.machine.screen.cursor().column, 10 + c.cursorColumn);
    for (const auto& key : c.keys) h.script().Key(key);
    h.script().Key(keys::kEnter);
    EXPECT_FALSE(h.RunUntilDry([&] { result = EditField(h.p, c.initial, 5, 10, c.width); }));
    EXPECT_EQ(result, c.expected);
    // Enter leaves lastKey empty, which tells it from Esc, Up and Down.
    EXPECT_EQ(h.p.lastKey, "");
    // A text longer than the field is shown whole: "-10000" in a field of 5 takes 6 cells. After a
    // Backspace the sixth must be blank, so the wider range is compared with the result padded by
    // spaces.
    const int shown = std::max(c.width, static_cast<int>(c.initial.size()));
    EXPECT_EQ(h.Cells(5, 10, 9 + shown),
              Cp437ToUtf8(PadTo(c.expected, static_cast<std::size_t>(shown))));
}

std::vector<std::string> Chars(const std::string& text) {
    std::vector<std::string> out;
    for (char ch : text) out.emplace_back(1, ch);
    return out;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The cursor starts after the initial text. In DelInTheMiddle it goes from 4 to 2, Del removes the
// c under it, and it stays at 2. A text already longer than the width may shrink but takes no more
// characters.
INSTANTIATE_TEST_SUITE_P(
    Table, EditFieldKeys,
    ::testing::Values(
        EditCase{"TypingStopsAtTheWidth", "", 4, Chars("abcde"), "abcd", 4},
        EditCase{"FullFieldTakesNoCharacter", "abcd", 4, Chars("x"), "abcd", 4},
        EditCase{"BackspaceOnAFullField", "abcd", 4, {keys::kBackspace}, "abc", 3},
        EditCase{"InsertInTheMiddle", "abd", 5, Join({keys::kLeft}, Chars("c")), "abcd", 3},
        EditCase{"DelInTheMiddle", "abcd", 5, {keys::kLeft, keys::kLeft, keys::kDel}, "abd", 2},
        EditCase{"HomeThenType", "bc", 5, Join({keys::kHome}, Chars("a")), "abc", 1},
        EditCase{"EndAfterHome", "ab", 5, {keys::kHome, keys::kEnd}, "ab", 2},
        EditCase{"BackspaceAtTheStartIsIgnored", "ab", 5, {keys::kHome, keys::kBackspace}, "ab", 0},
        EditCase{"DelAndRightAtTheEndAreIgnored", "ab", 5, {keys::kDel, keys::kRight}, "ab", 2},
        EditCase{"LeftAtTheStartIsIgnored", "a", 5, {keys::kLeft, keys::kLeft}, "a", 0},
        EditCase{"OtherKeysAreIgnored", "a", 5, {kTab, kPgUp, kF2, std::string(1, '\x01')}, "a", 1},
        EditCase{"CharactersAbove127AreTyped", "", 5, Chars("caf\x82"), "caf\x82", 4},
        EditCase{"LongerTextIsShownWholeAndCanShrink", "-10000", 5, {keys::kBackspace}, "-1000", 5},
        EditCase{"LongerTextTakesNoCharacter", "-10000", 5, Chars("9"), "-10000", 6},
        EditCase{"LongerTextUnchanged", "1.234568E+07", 8, {}, "1.234568E+07", 12}),
    ByCaseName());

TEST(EditField, EmptyFieldPaintsWidthCellsInTheFieldColours) {
    Harness h;
    h.p.colors = {15, 1, 0, 3};
    PrintAt(h.p, 5, 10, "XXXXXX");
    h.RunUntilDry([&] { EditField(h.p, "", 5, 10, 4); });
    // The field covers columns 10 to 13, so the last two X cells must keep their text and, as
    // column 14 shows, their background.
    EXPECT_EQ(h.Cells(5, 10, 15), "    XX");
    EXPECT_EQ(h.At(5, 13).bg, 3);
    EXPECT_EQ(h.At(5, 14).bg, 0);
    const Cursor& cursor = h.machine.screen.cursor();
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(cursor.column, 10);
    EXPECT_EQ(cursor.startLine, 7);
    EXPECT_EQ(cursor.stopLine, 8);
}

TEST(EditField, EscUpAndDownEndTheEditWithTheTextAsEdited) {
    for (const std::string& key : {keys::kEsc, keys::kUp, keys::kDown}) {
        // A new harness for each key, so lastKey cannot be left over from the previous round.
        Harness h;
        h.script().Type("ab").Key(key);
        std::string result;
        EXPECT_FALSE(h.RunUntilDry([&] { result = EditField(h.p, "x", 5, 10, 8); }));
        EXPECT_EQ(result, "xab");
        EXPECT_EQ(h.p.lastKey, key);
    }
}

TEST(EditField, AClockRefreshLeavesTheCursorAtTheField) {
    Harness h;
    h.machine.StartPeriodicEvent(60, [&] {
        SetColors(h.p, 7, 0);
        Locate(h.p, 3, 1, 0);
    });
    // Waiting 61 passes the period of 60, so the event fires while the field waits with "ab"
    // typed. Its own colours and position must not remain: the cursor belongs at 10 + 2 = 12 on
    // row 5, and the highlight background must be current again for further typing.
    h.script().Type("ab").Wait(61);
    h.RunUntilDry([&] { EditField(h.p, "", 5, 10, 8); });
    const Cursor& cursor = h.machine.screen.cursor();
    EXPECT_EQ(cursor.row, 5);
    EXPECT_EQ(cursor.column, 12);
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(h.machine.screen.bg(), h.p.colors.highlightBg);
}

}  // namespace
}  // namespace tally::test

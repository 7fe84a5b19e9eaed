// SPDX-License-Identifier: MIT
// A paste is text for the field being edited, never keys: nothing in it ends the edit, and
// outside a field it does nothing at all.
#include <gtest/gtest.h>

#include <string>

#include "kit/console.h"
#include "kit/field_editor.h"
#include "machine/cp437.h"
#include "machine/numbers_and_text.h"
#include "ops/enter_records.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

struct PasteCase {
    const char* name;
    std::string initial;
    std::vector<std::string> keysBefore;
    std::string pasted;
    std::string expected;
    int cursorColumn;  // after the paste, from the field's first column 10
};

class PasteIntoAField : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteIntoAField, GoesInAtTheCursorAsFarAsTheFieldHasRoom) {
    const PasteCase& c = GetParam();
    Harness h;
    for (const auto& key : c.keysBefore) h.script().Key(key);
    h.script().Paste(c.pasted);
    std::string result;
    EXPECT_TRUE(h.RunUntilDry([&] { result = EditField(h.p, c.initial, 5, 10, 8); }));
    EXPECT_EQ(h.Cells(5, 10, 17), Cp437ToUtf8(PadTo(c.expected, 8)));
    EXPECT_EQ(h.machine.screen.cursor().column, 10 + c.cursorColumn);
    h.script().Type("!").Key(keys::kEnter);  // the edit goes on after the paste
    EXPECT_FALSE(h.RunUntilDry([&] { result = EditField(h.p, c.expected, 5, 10, 8); }));
    EXPECT_EQ(h.p.lastKey, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, PasteIntoAField,
    ::testing::Values(PasteCase{"IntoAnEmptyField", "", {}, "Doom II", "Doom II", 7},
                      PasteCase{"CutAtTheWidth", "", {}, "Commander Keen", "Commande", 8},
                      PasteCase{"AtTheCursorInTheMiddle", "ab", {keys::kLeft}, "XY", "aXYb", 3},
                      PasteCase{"IntoAFullField", "abcdefgh", {}, "xyz", "abcdefgh", 8},
                      PasteCase{"Code437Characters", "", {}, "caf\x82", "caf\x82", 4}),
    ByCaseName());

// A multi-line paste into Enter Record used to write a record for each pasted line.
TEST(Paste, IntoEnterRecordFillsTheNameAndWritesNoRecord) {
    Harness h;
    h.OpenCollection();
    std::string text;  // 168 lines as the decoder hands them on, each break a space
    for (int line = 1; line <= 168; ++line) text += "Title " + std::to_string(line) + " ";
    h.script().Paste(text);
    EXPECT_TRUE(h.RunUntilDry([&] { EnterRecords(h.p); }));
    EXPECT_EQ(h.Cells(8, 19, 38), "Title 1 Title 2 Titl");
    EXPECT_EQ(h.machine.screen.cursor().row, 8);  // still in the name field
    EXPECT_EQ(h.machine.files.FileLength(1), 0);
}

TEST(Paste, InAMenuOrAtAMessageDoesNothing) {
    Harness credits;
    const std::string title = [&] {
        Harness shown;
        EXPECT_EQ(shown.RunProgram(), -1);
        return shown.Row(11);
    }();
    credits.script().Paste("x");  // the credits wait for a key, and a paste is none
    EXPECT_EQ(credits.RunProgram(), -1);
    EXPECT_EQ(credits.Row(11), title);
    EXPECT_NE(Trim(credits.Cells(9, 30, 48)), "Main Menu");
    Harness menu;
    menu.script().Key("x").Paste("zzz").Key(keys::kDown);
    EXPECT_EQ(menu.RunProgram(), -1);
    EXPECT_EQ(menu.At(12, 30).bg, menu.p.colors.highlightBg);  // Down alone moved the bar
}

}  // namespace
}  // namespace tally::test

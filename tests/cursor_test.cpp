// SPDX-License-Identifier: MIT
// The cursor shows only where a field is being edited, as the PC's underline; every other screen
// hides it, from the credits on.
#include <gtest/gtest.h>

#include "kit/console.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

// Plays keys from the start of the program to one screen after another and checks the cursor that
// is left on the machine's screen. Each case starts with a new harness and a newly written
// collection C, and its text on the screen proves that the keys led where intended before the
// cursor is judged. RunProgram gives -1 when the keys run out while the program still waits for
// one, and 0 when the program has ended, as at the farewell.
TEST(Cursor, ShownOnlyWhileAFieldIsEdited) {
    using namespace keys;
    const std::string D = kDown, E = kEnter;
    const struct {
        const char* screen;
        const char* shows;              // a text that tells the screen
        std::vector<std::string> keys;  // from the start, with collection C of two records
        bool visible;
        // Compared only when the cursor is visible, so the 0 of the hidden cases expects nothing.
        int row = 0;  // where the field's cursor stands
    } cases[] = {
        {"credits", "Press any key", {}, false},
        {"main menu", "Main Menu", {"x"}, false},
        {"name prompt", "Collection", {"x", E}, true, 8},
        {"edit menu", "Edit Collection", {"x", E, "C", E}, false},
        {"record window field", "Enter Records", {"x", E, "C", E, E, "Na"}, true, 8},
        {"edit menu after Esc in a field",
         "Edit Collection",
         {"x", E, "C", E, E, "Na", kEsc},
         false},
        {"browser", "View Records", {"x", E, "C", E, D, E}, false},
        {"no records", "No Records", {"x", E, "EMPTY", E, D, E}, false},
        {"delete menu", "Delete Records", {"x", E, "C", E, D, D, E}, false},
        {"record number field",
         "Number of Record to Delete",
         {"x", E, "C", E, D, D, E, E},
         true,
         8},
        {"record deleted box", "Deleted", {"x", E, "C", E, D, D, E, E, "1", E}, false},
        {"delete all question", "Delete Message", {"x", E, "C", E, D, D, E, D, E}, false},
        {"records sorted box", "Records Sorted", {"x", D, E, "C", E, E}, false},
        {"search text field", "Name", {"x", D, D, E, "C", E, E, E}, true, 5},
        {"search results", "ONE", {"x", D, D, E, "C", E, E, E, "O", E}, false},
        {"print box", "Printer Message", {"x", D, D, D, E, E, "C", E}, false},
        {"colour menu", "Change Colors", {"x", D, D, D, E, D, E}, false},
        {"quit box", "Quit Program?", {"x", kEsc}, false},
    };
    for (const auto& c : cases) {
        Harness h;
        WriteCollection("C", {MakeRecord("ONE"), MakeRecord("TWO")});
        h.script().Keys(c.keys);
        EXPECT_EQ(h.RunProgram(), -1) << c.screen;
        // The newline after each row keeps a text from matching across the end of one row and the
        // start of the next.
        std::string all;
        for (int row = 1; row <= kRows; ++row) all += h.Row(row) + "\n";
        EXPECT_NE(all.find(c.shows), std::string::npos) << c.screen << "\n" << all;
        const Cursor& cursor = h.machine.screen.cursor();
        EXPECT_EQ(cursor.visible, c.visible) << c.screen;
        if (c.visible) {
            EXPECT_EQ(cursor.row, c.row) << c.screen;
            EXPECT_EQ(cursor.startLine, 7) << c.screen;
            EXPECT_EQ(cursor.stopLine, 8) << c.screen;
        }
    }
}

TEST(Cursor, HiddenOnTheFarewell) {
    Harness h;
    // Any key leaves the credits, Esc at the main menu opens the quit box, and Enter there ends
    // the program, hence the result 0 below.
    h.script().Key("x").Key(keys::kEsc).Key(keys::kEnter);
    EXPECT_EQ(h.RunProgram(), 0);
    EXPECT_FALSE(h.machine.screen.cursor().visible);
}

}  // namespace
}  // namespace tally::test

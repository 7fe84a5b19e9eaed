// SPDX-License-Identifier: MIT
// A terminal too small for the screen shows a notice; what is typed or clicked behind it acts on
// nothing, and the screen comes back as it was.
#include <gtest/gtest.h>

#include "kit/console.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

// Every cell and the cursor, so that two runs can be compared whole.
std::string Picture(const Harness& h) {
    std::string out;
    for (int row = 1; row <= kRows; ++row) {
        out += h.Row(row) + "\n";
        for (int column = 1; column <= kColumns; ++column) {
            const Cell& cell = h.At(row, column);
            out += static_cast<char>('a' + (cell.fg & 15));
            out += static_cast<char>('a' + (cell.bg & 15));
        }
        out += "\n";
    }
    const Cursor& c = h.machine.screen.cursor();
    return out + std::to_string(c.row) + "," + std::to_string(c.column) + "," +
           std::to_string(c.visible);
}

TEST(SmallTerminal, KeysAndClicksBehindTheNoticeAreDropped) {
    const struct {
        const char* where;
        std::vector<std::string> before;  // keys that reach the screen
    } cases[] = {
        {"main menu", {"x"}},
        {"quit box", {"x", keys::kEsc}},
        {"name field", {"x", keys::kEnter, "AB"}},
        {"record field", {"x", keys::kEnter, "C", keys::kEnter, keys::kEnter, "Name"}},
    };
    for (const auto& c : cases) {
        Harness plain;
        plain.WithMouse();
        plain.script().Keys(c.before).Wait(61);
        ASSERT_EQ(plain.RunProgram(), -1) << c.where;

        Harness h;
        h.WithMouse();
        h.script().Keys(c.before).TooSmall();
        // A run through the quit box, typing into a field, and clicks on the items.
        h.script().Key(keys::kEsc).Key(keys::kEnter).Type("ZZ").Key(keys::kDown);
        h.script().Click(12, 35).Click(11, 35).Click(12, 35, 1);
        h.script().Wait(61);  // the clock goes on behind the notice
        h.script().Key(keys::kEnter).LargeEnough();
        EXPECT_EQ(h.RunProgram(), -1) << c.where;
        EXPECT_EQ(Picture(h), Picture(plain)) << c.where;
    }
}

TEST(SmallTerminal, TheScreenAnswersAgainOnceLargeEnough) {
    Harness h;
    h.script().Key("x").TooSmall().Key(keys::kEsc).LargeEnough().Key(keys::kEsc).Key(keys::kEnter);
    EXPECT_EQ(h.RunProgram(), 0);  // the second Esc opened the quit box, Enter left
}

}  // namespace
}  // namespace tally::test

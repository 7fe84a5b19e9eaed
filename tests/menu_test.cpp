// SPDX-License-Identifier: MIT
// The menu widget from the keyboard and from the mouse.
#include "kit/menu.h"

#include <gtest/gtest.h>

#include "app/change_colors.h"
#include "app/main_menu.h"
#include "kit/console.h"
#include "ops/delete_records.h"
#include "ops/search_records.h"
#include "ops/sort_records.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

// A three-item menu in rows 12 to 14, columns 31 to 49.
struct MenuFixture : ::testing::Test {
    Harness h;
    MenuItems items{" One", " Two", " A much longer item than fits"};
    int result = 0;
    bool Run() {
        return h.RunUntilDry([&] { result = RunMenu(h.p, items, 12, 31, 14, 49); });
    }
    // The row whose first cell carries the highlight.
    int HighlightedRow() const {
        for (int row = 12; row <= 14; ++row) {
            if (h.At(row, 31).bg == h.p.colors.highlightBg) return row;
        }
        return 0;
    }
};

TEST_F(MenuFixture, ItemsAreFittedToTheWidthAndChosenByNumber) {
    h.script().Key(keys::kDown).Key(keys::kDown).Key(keys::kEnter);
    EXPECT_FALSE(Run());
    EXPECT_EQ(result, 3);
    EXPECT_EQ(items[2], " A much longer item");
    EXPECT_EQ(items[0], " One" + std::string(15, ' '));
    EXPECT_EQ(h.Cells(13, 31, 49), " Two" + std::string(15, ' '));
}

TEST(Menu, UpAndDownWrapAround) {
    const struct {
        std::vector<std::string> keys;
        int row;
    } cases[] = {
        {{keys::kUp}, 14},
        {{keys::kDown, keys::kDown}, 14},
        {{keys::kDown, keys::kDown, keys::kDown}, 12},
        {{keys::kUp, keys::kUp}, 13},
    };
    for (const auto& c : cases) {
        MenuItems items{" One", " Two", " Three"};
        Harness h;
        for (const auto& key : c.keys) h.script().Key(key);
        h.RunUntilDry([&] { RunMenu(h.p, items, 12, 31, 14, 49); });
        for (int row = 12; row <= 14; ++row) {
            EXPECT_EQ(h.At(row, 31).bg, row == c.row ? h.p.colors.highlightBg : h.p.colors.normalBg)
                << "row " << row << " after " << c.keys.size() << " keys";
        }
    }
}

TEST_F(MenuFixture, EscCancelsF1AsksForHelpOtherKeysAreIgnored) {
    h.script()
        .Type("x")
        .Key(keys::kLeft)
        .Key(keys::kRight)
        .Key(keys::kHome)
        .Key(keys::kEnd)
        .Key(keys::kBackspace)
        .Key(keys::kEsc);
    EXPECT_FALSE(Run());
    EXPECT_EQ(result, kMenuCancelled);
    h.script().Key(keys::kDown).Key(keys::kF1);
    EXPECT_FALSE(Run());
    EXPECT_EQ(result, kMenuF1);
    EXPECT_EQ(HighlightedRow(), 13);
}

TEST_F(MenuFixture, ReturnsInTheNormalColoursWithTheCursorHidden) {
    h.script().Key(keys::kEnter);
    Run();
    EXPECT_EQ(h.machine.screen.bg(), h.p.colors.normalBg);
    EXPECT_FALSE(h.machine.screen.cursor().visible);
}

TEST_F(MenuFixture, WithoutAMouseTheDriverIsNeverCalled) {
    h.script().Click(13, 35).Key(keys::kEnter);
    EXPECT_FALSE(Run());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(h.mouseDriver.calls(), 0);
}

TEST_F(MenuFixture, LeftClickChoosesTheItemUnderThePointer) {
    h.WithMouse();
    h.script().Key(keys::kDown).Key(keys::kDown).Click(12, 40);
    EXPECT_FALSE(Run());
    EXPECT_EQ(result, 1);  // the pointer's row, not the highlighted item
}

TEST_F(MenuFixture, MotionMovesTheHighlightVerticallyOnly) {
    h.WithMouse();
    h.script().MoveMouse(13, 35);
    Run();
    EXPECT_EQ(HighlightedRow(), 13);
    h.script().MoveMouse(12, 45);  // the highlight follows only rows; this is row 12 again
    Run();
    EXPECT_EQ(HighlightedRow(), 12);
}

TEST_F(MenuFixture, HorizontalMotionAloneChangesNothing) {
    h.WithMouse();
    h.script().Key(keys::kDown).MoveMouse(13, 40);
    Run();
    h.script().MoveMouse(13, 33);
    Run();
    EXPECT_EQ(HighlightedRow(), 13);
}

TEST_F(MenuFixture, MotionOutsideTheMenuMovesToTheNearestRowAClickThereChoosesNothing) {
    h.WithMouse();
    h.script().Click(3, 5).MoveMouse(20, 70).Click(20, 70);
    EXPECT_TRUE(Run());
    EXPECT_EQ(HighlightedRow(), 14);
    h.script().Click(14, 49);  // the last column of the last item
    EXPECT_FALSE(Run());
    EXPECT_EQ(result, 3);
}

TEST_F(MenuFixture, AClickJustOffTheItemRowsChoosesNothing) {
    h.WithMouse();
    // Above, below, left and right of the region: on the box's borders.
    h.script().Click(11, 35).Click(15, 35).Click(13, 30).Click(13, 50).MoveMouse(13, 35);
    EXPECT_TRUE(Run());
    EXPECT_EQ(HighlightedRow(), 13);  // the clicks were not kept for later either
}

TEST_F(MenuFixture, RightClickCancels) {
    h.WithMouse();
    h.script().Click(13, 35, 1);
    EXPECT_FALSE(Run());
    EXPECT_EQ(result, kMenuCancelled);
}

TEST_F(MenuFixture, ClicksMadeBeforeTheMenuOpenedAreDiscarded) {
    h.WithMouse();
    h.mouseDriver.Feed({34, 12, MouseReport::Kind::Press, 1});
    h.mouseDriver.Feed({34, 12, MouseReport::Kind::Release, 1});
    h.mouseDriver.Feed({34, 12, MouseReport::Kind::Release, 0});
    h.script().Key(keys::kDown).Key(keys::kEnter);
    EXPECT_FALSE(Run());
    EXPECT_EQ(result, 2);
}

// A menu's description: the box fits its items, and the answer is the value the item stands for.
enum class Pick { A, B, C };
const Menu<Pick> kPickMenu{.title = "Pick",
                           .top = 9,
                           .left = 30,
                           .right = 50,
                           .titleColumn = 38,
                           .items = {{" A", Pick::A}, {" B", Pick::B}, {" C", Pick::C}}};

struct PickCase {
    const char* name;
    std::vector<std::string> keys;
    int item;  // the answer's item number, kMenuCancelled or kMenuF1
    Pick choice;
};
class MenuDescription : public ::testing::TestWithParam<PickCase> {};

TEST_P(MenuDescription, TheBoxFitsTheItemsAndTheAnswerIsTheItemsValue) {
    const PickCase& c = GetParam();
    Harness h;
    h.script().Keys(c.keys);
    MenuAnswer<Pick> answer;
    EXPECT_FALSE(h.RunUntilDry([&] { answer = RunMenu(h.p, kPickMenu); }));
    EXPECT_EQ(answer.item, c.item);
    EXPECT_EQ(answer.cancelled(), c.item == kMenuCancelled);
    for (Pick p : {Pick::A, Pick::B, Pick::C}) EXPECT_EQ(answer.Is(p), c.item > 0 && p == c.choice);
    EXPECT_EQ(h.Cells(9, 30, 50), "╔" + Times(19, "═") + "╗");
    EXPECT_EQ(h.Cells(10, 30, 50), "║       Pick        ║");
    EXPECT_EQ(h.Cells(11, 30, 50), "╠" + Times(19, "═") + "╣");
    EXPECT_EQ(h.Cells(14, 30, 50), "║ C                 ║");
    EXPECT_EQ(h.Cells(15, 30, 50), "╚" + Times(19, "═") + "╝");  // the row after the last item
    const MenuRegion region = RegionOf(kPickMenu);
    EXPECT_EQ(region.top, 12);
    EXPECT_EQ(region.bottom, 14);
    EXPECT_EQ(region.left, 31);
    EXPECT_EQ(region.right, 49);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, MenuDescription,
    ::testing::Values(PickCase{"First", {keys::kEnter}, 1, Pick::A},
                      PickCase{"Second", {keys::kDown, keys::kEnter}, 2, Pick::B},
                      PickCase{"LastByWrapping", {keys::kUp, keys::kEnter}, 3, Pick::C},
                      PickCase{"Esc", {keys::kEsc}, kMenuCancelled, Pick::A},
                      PickCase{"F1", {keys::kF1}, kMenuF1, Pick::A}),
    ByCaseName());

// Every menu of the program, reached from the keyboard, then clicked everywhere but on its items:
// the corners of the screen, the box's title and separator rows, its borders and its shadow.
TEST(MenuClicks, AClickOutsideAnyMenuChoosesNothing) {
    const struct {
        const char* title;
        std::vector<std::string> keys;  // from the main menu
        MenuRegion region;              // where the menu's items are
    } menus[] = {
        {"Main Menu", {}, RegionOf(kMainMenu)},
        {"Edit Collection", {keys::kEnter, "C", keys::kEnter}, RegionOf(kEditMenu)},
        {"Search Collection",
         {keys::kDown, keys::kDown, keys::kEnter, "C", keys::kEnter},
         RegionOf(kSearchMenu)},
        {"Sort Records by",
         {keys::kDown, keys::kEnter, "C", keys::kEnter},
         RegionOf(SortFieldMenu())},
        {"Delete Records",
         {keys::kEnter, "C", keys::kEnter, keys::kDown, keys::kDown, keys::kEnter},
         RegionOf(kDeleteMenu)},
        {"Other", {keys::kDown, keys::kDown, keys::kDown, keys::kEnter}, RegionOf(kOtherMenu)},
        {"Change Colors",
         {keys::kDown, keys::kDown, keys::kDown, keys::kEnter, keys::kDown, keys::kEnter},
         RegionOf(ColorMenu())},
        {"Quit Program?", {keys::kEsc}, RegionOf(kQuitMenu)},
    };
    for (const auto& [title, path, m] : menus) {
        Harness h;
        WriteCollection("C", {MakeRecord("ONE"), MakeRecord("TWO")});
        h.WithMouse();
        h.script().Key("x").Keys(path);
        const std::pair<int, int> outside[] = {
            {1, 1},
            {25, 80},
            {m.top - 1, m.left},         // the row above the first item
            {m.bottom + 1, m.left},      // the bottom border
            {m.top, m.left - 1},         // the left border
            {m.bottom, m.right + 1},     // the right border
            {m.bottom + 2, m.left + 2},  // the shadow
        };
        for (const auto& [row, column] : outside) h.script().Click(row, column);
        EXPECT_EQ(h.RunProgram(), -1) << title;
        EXPECT_NE(h.Row(m.top - 2).find(title), std::string::npos) << title;
        // The clicks moved the highlight, as motion does, to the row nearest the last one.
        EXPECT_EQ(h.At(m.bottom, m.left).bg, h.p.colors.highlightBg) << title;
        EXPECT_EQ(h.At(m.bottom - 1, m.left).bg, h.p.colors.normalBg) << title;
    }
}

}  // namespace
}  // namespace tally::test

// SPDX-License-Identifier: MIT
// The start-up, the main menu and its submenus, the shell and the quit confirmation, as the user
// sees them on the screen.
#include "app/main_menu.h"

#include <gtest/gtest.h>

#include "kit/console.h"
#include "machine/numbers_and_text.h"
#include "machine/service_error.h"
#include "ops/collection_prompt.h"
#include "support/harness.h"

namespace tally::test {
namespace {

// Plays scripted keys through the whole program, then reads the screen by row and column, both
// counted from 1. The keys are queued before the run, which goes on until the program ends or the
// queue is empty, so the last key decides which screen is examined. RunProgram gives 0 after a
// confirmed quit and -1 when the keys run out. The prompt tests near the end call
// PromptCollectionName alone through RunUntilDry, with its earlier state set by hand.
TEST(StartUp, CreditsThenMainMenuThenQuitThroughExitToDos) {
    Harness h;
    h.script().Key("x");                           // passes the credits
    h.script().Key(keys::kEsc).Key(keys::kEnter);  // quit, " Exit to DOS"
    EXPECT_EQ(h.RunProgram(), 0);
    // The message has 53 characters, so 27 spaces complete the 80-column row and show that nothing
    // of an earlier screen remains behind it.
    EXPECT_EQ(h.Row(1),
              "Thank you for keeping your collection with Tallybook." + std::string(27, ' '));
}

TEST(StartUp, MainMenuScreen) {
    Harness h;
    h.script().Key("x");
    EXPECT_EQ(h.RunProgram(), -1);
    const std::string shade = "▒";
    EXPECT_EQ(h.Row(1), "╔" + Times(78, "═") + "╗");
    EXPECT_EQ(
        h.Row(2),
        Line({{1, "║"}, {3, "09:30 am "}, {20, "Tallybook v2.4"}, {68, "12-22-2026"}, {80, "║"}}));
    EXPECT_EQ(h.Row(3), "╠" + Times(78, "═") + "╣");
    EXPECT_EQ(h.Row(8), Line({{1, "║"}, {29, "╔" + Times(19, "═") + "╗"}, {80, "║"}}, shade));
    EXPECT_EQ(h.Row(9), Line({{1, "║"}, {29, "║     Main Menu     ║░░"}, {80, "║"}}, shade));
    // Each item on its row, padded to the box (the menu's description: kMainMenu).
    const std::size_t inside = static_cast<std::size_t>(kMainMenu.right - kMainMenu.left - 1);
    // The box starts on row 8, so item 0 is on row 11, below the border, title and separator. The
    // padding is unsigned and counts bytes: a text must be ASCII and at most 19 characters long.
    for (std::size_t i = 0; i < kMainMenu.items.size(); ++i) {
        const std::string& text = kMainMenu.items[i].text;
        EXPECT_EQ(
            h.Row(kMainMenu.top + 3 + static_cast<int>(i)),
            Line({{1, "║"},
                  {kMainMenu.left, "║" + text + std::string(inside - text.size(), ' ') + "║░░"},
                  {80, "║"}},
                 shade));
    }
    EXPECT_EQ(h.Row(16), Line({{1, "║"}, {29, "╚" + Times(19, "═") + "╝░░"}, {80, "║"}}, shade));
    // The box covers columns 29 to 49; its shadow, one row lower, covers the 22 columns from 30 to
    // 51.
    EXPECT_EQ(h.Row(17), Line({{1, "║"}, {30, Times(22, "░")}, {80, "║"}}, shade));
    EXPECT_EQ(h.Row(22), "╠" + Times(78, "═") + "╣");
    EXPECT_EQ(h.Row(23), Line({{1, "║"}, {3, "<Enter=Continue> <Esc=Cancel>"}, {80, "║"}}));
    EXPECT_EQ(h.Row(24), "╚" + Times(78, "═") + "╝");
    // The first item carries the highlight; the name field is in the highlight colours.
    EXPECT_EQ(h.At(11, 30).bg, 7);
    EXPECT_EQ(h.At(12, 30).bg, 0);
    EXPECT_EQ(h.At(23, 43).bg, 7);
    EXPECT_EQ(h.At(23, 78).bg, 7);
    EXPECT_EQ(h.At(23, 79).bg, 0);
}

// A program past its start-up, in the main menu.
struct MenuTree : ::testing::Test {
    Harness h;
    // Runs before the test's own keys are queued, and only for h: any further Harness in a test
    // must queue its own key to pass the credits.
    void SetUp() override { h.script().Key("x"); }
    // The title on a box's title row, trimmed.
    std::string Title(int row, int from, int to) const { return Trim(h.Cells(row, from, to)); }
};

TEST_F(MenuTree, EscInTheMainMenuAsksToQuitAndEscThereComesBack) {
    h.script().Key(keys::kEsc);
    h.RunProgram();
    // This box sits one row lower and one column further right than the main menu, whose title is
    // on row 9, columns 30 to 48.
    EXPECT_EQ(Title(10, 31, 49), "Quit Program?");
    Harness back;
    back.script().Key("x").Key(keys::kEsc).Key(keys::kEsc);
    back.RunProgram();
    EXPECT_EQ(Trim(back.Cells(9, 30, 48)), "Main Menu");
}

TEST_F(MenuTree, F1RedrawsEachMenuWithItsFirstItemHighlighted) {
    const struct {
        std::vector<std::string> keys;  // to reach the menu, then Down and F1
        int firstItemRow;
        std::string title;
    } cases[] = {
        {{}, 11, "Main Menu"},
        {{keys::kDown, keys::kDown, keys::kDown, keys::kEnter}, 12, "Other"},
        {{keys::kEsc}, 12, "Quit Program?"},
    };
    for (const auto& c : cases) {
        Harness run;
        run.script().Key("x");
        for (const auto& key : c.keys) run.script().Key(key);
        // Down takes the highlight off the first item; without it the checks would pass even if F1
        // did nothing.
        run.script().Key(keys::kDown).Key(keys::kF1);
        EXPECT_EQ(run.RunProgram(), -1);
        EXPECT_EQ(run.At(c.firstItemRow, 31).bg, 7) << c.title;
        EXPECT_EQ(run.At(c.firstItemRow + 1, 31).bg, 0) << c.title;
        EXPECT_NE(run.Row(c.firstItemRow - 2).find(c.title), std::string::npos);
    }
}

TEST_F(MenuTree, CancelledCollectionPromptReturnsStraightToTheMainMenu) {
    for (int item = 0; item < 3; ++item) {
        Harness run;
        run.script().Key("x");
        for (int i = 0; i < item; ++i) run.script().Key(keys::kDown);
        run.script().Key(keys::kEnter);
        run.RunProgram();
        EXPECT_EQ(Trim(run.Cells(6, 6, 41)), "Collection Name:");
        // The first run ended inside the prompt, so a second one repeats its keys and adds the
        // Esc.
        Harness back;
        back.script().Key("x");
        for (int i = 0; i < item; ++i) back.script().Key(keys::kDown);
        back.script().Key(keys::kEnter).Key(keys::kEsc);
        back.RunProgram();
        EXPECT_NE(back.Row(9).find("Main Menu"), std::string::npos) << item;
    }
}

TEST_F(MenuTree, EditCollectionOpensTheCollectionAndItsMenu) {
    h.script().Key(keys::kEnter).Type("games.dat").Key(keys::kEnter);
    h.RunProgram();
    EXPECT_TRUE(std::filesystem::exists("GAMES.DAT"));
    EXPECT_EQ(h.Cells(23, 43, 78), " GAMES.DAT" + std::string(26, ' '));
    EXPECT_EQ(Title(10, 31, 49), "Edit Collection");
    EXPECT_EQ(h.Cells(12, 31, 49), " Enter Record      ");
    // Its exit goes back to the main menu, and the name stays on row 23.
    Harness back;
    back.script().Key("x").Key(keys::kEnter).Type("games.dat").Key(keys::kEnter);
    // Up on the first item wraps to the last one, the exit, however many items lie between.
    back.script().Key(keys::kUp).Key(keys::kEnter);
    back.RunProgram();
    EXPECT_EQ(Trim(back.Cells(9, 30, 48)), "Main Menu");
    EXPECT_EQ(back.Cells(23, 43, 78), " GAMES.DAT" + std::string(26, ' '));
}

TEST_F(MenuTree, OtherNeverAsksForACollection) {
    h.script().Key(keys::kDown).Key(keys::kDown).Key(keys::kDown).Key(keys::kEnter);
    h.RunProgram();
    EXPECT_EQ(Title(10, 31, 49), "Other");
    EXPECT_EQ(h.Cells(15, 31, 49), " Exit to Main Menu ");
}

TEST_F(MenuTree, ShellRunsTheCommandProcessorThenRedrawsTheWholeBackground) {
    bool ran = false;
    // Stands in for the shell, so its checks see the screen as it is while the shell runs. If it
    // were not called they would be skipped silently, hence the check of ran afterwards.
    h.machine.commandProcessor = [&] {
        EXPECT_EQ(h.Cells(1, 1, 32), "Type EXIT to return to Tallybook");
        EXPECT_EQ(h.At(1, 1).fg, 7);
        EXPECT_EQ(h.Row(2), std::string(80, ' '));
        ran = true;
        return 0;
    };
    // None of these values is 7, so the 7 seen during the shell cannot come from the program's own
    // colours.
    h.p.colors = {15, 1, 0, 3};
    h.script().Key(keys::kDown).Key(keys::kDown).Key(keys::kDown).Key(keys::kEnter);
    h.script().Key(keys::kDown).Key(keys::kDown).Key(keys::kEnter);
    h.RunProgram();
    EXPECT_TRUE(ran);
    EXPECT_EQ(h.terminal.suspends, 1);
    EXPECT_EQ(h.terminal.resumes, 1);
    // Row 2 was blank during the shell, so the frame, the heading and the key help must be drawn
    // again, not just the menu that was open.
    EXPECT_EQ(h.Row(1), "╔" + Times(78, "═") + "╗");
    EXPECT_EQ(h.Cells(2, 20, 33), "Tallybook v2.4");
    EXPECT_EQ(h.Cells(23, 3, 18), "<Enter=Continue>");
    EXPECT_EQ(Title(10, 31, 49), "Other");
}

TEST_F(MenuTree, FarewellInBrightWhiteThenTheConsoleInWhiteOnBlack) {
    h.p.colors = {14, 1, 15, 5};
    // Up wraps to the main menu's last item, the first Enter opens the quit question and the
    // second takes its first answer.
    h.script().Key(keys::kUp).Key(keys::kEnter).Key(keys::kEnter);
    const double before = h.clock.Seconds();
    EXPECT_EQ(h.RunProgram(), 0);
    EXPECT_EQ(h.At(1, 1).fg, 15);
    EXPECT_EQ(h.At(1, 1).bg, 0);
    EXPECT_EQ(h.At(25, 80).bg, 0);
    EXPECT_EQ(h.machine.screen.fg(), 7);
    EXPECT_EQ(h.machine.screen.bg(), 0);
    EXPECT_EQ(h.Row(3), std::string(80, ' '));
    EXPECT_GE(h.clock.Seconds() - before, 1.0);  // the farewell stays for a second
}

TEST(PromptCollectionName, UpperCasesOpensAndShowsTheName) {
    Harness h;
    h.script().Type("my games").Key(keys::kEnter);
    // False means that the prompt returned by itself; it would be true if the prompt were still
    // waiting when the keys ran out.
    EXPECT_FALSE(h.RunUntilDry([&] { PromptCollectionName(h.p); }));
    EXPECT_EQ(h.p.collectionName, "MY GAMES");
    EXPECT_TRUE(h.machine.files.IsOpen(1));
    EXPECT_TRUE(std::filesystem::exists("MY GAMES"));
    EXPECT_EQ(h.Cells(23, 43, 52), " MY GAMES ");
    EXPECT_EQ(h.At(23, 44).bg, h.p.colors.highlightBg);
}

TEST(PromptCollectionName, OffersTheLastNameAndEscClosesTheCollection) {
    Harness h;
    h.p.collectionName = "OLD";
    // Opened under number 1, the one the prompt uses, so that finding it closed at the end is the
    // work of Esc.
    h.machine.files.OpenRandom("OLD", 1, 117);
    h.script().Key(keys::kEsc);
    h.RunUntilDry([&] { PromptCollectionName(h.p); });
    EXPECT_EQ(h.Cells(8, 6, 10), "OLD  ");
    EXPECT_EQ(h.p.collectionName, "");
    EXPECT_FALSE(h.machine.files.IsOpen(1));
}

TEST(PromptCollectionName, EnterOnAnEmptyFieldOpensNothing) {
    Harness h;
    h.script().Key(keys::kEnter);
    h.RunUntilDry([&] { PromptCollectionName(h.p); });
    EXPECT_EQ(h.p.collectionName, "");
    EXPECT_FALSE(h.machine.files.IsOpen(1));
}

TEST(PromptCollectionName, ANameThatCannotBeOpenedIsAFailingService) {
    Harness h;
    // A missing collection is created, as GAMES.DAT is above, so a failing open needs a path
    // through a directory that does not exist.
    h.script().Type("nowhere/x").Key(keys::kEnter);
    EXPECT_THROW(h.RunUntilDry([&] { PromptCollectionName(h.p); }), ServiceError);
}

TEST(Farewell, IsLeftOnTheTerminalAfterExitToDosOnly) {
    Harness quit;
    quit.script().Key("x").Key(keys::kEsc).Key(keys::kEnter);
    EXPECT_EQ(quit.RunProgram(), 0);
    EXPECT_TRUE(quit.terminal.pictureLeft);
    // A failing service ends with its message on stderr, not a picture.
    Harness failing;
    failing.script().Key("x").Key(keys::kEnter).Type("nowhere/x").Key(keys::kEnter);
    EXPECT_THROW(failing.RunProgram(), ServiceError);
    EXPECT_FALSE(failing.terminal.pictureLeft);
}

}  // namespace
}  // namespace tally::test

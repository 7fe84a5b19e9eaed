// The start-up, the main menu and its submenus, the shell and the quit confirmation, as the user
// sees them on the screen.
#include <gtest/gtest.h>

#include "app/main_menu.h"
#include "support/harness.h"
#include "ui/console.h"

namespace tally::test {
namespace {

TEST(StartUp, CreditsThenMainMenuThenQuitThroughExitToDos) {
    Harness h;
    h.script().Key("x");  // passes the credits
    h.script().Key(keys::kEsc).Key(keys::kEnter);  // quit, " Exit to DOS"
    EXPECT_EQ(h.RunProgram(), 0);
    EXPECT_EQ(h.Row(1), "Thank you for keeping your collection with Tallybook." + std::string(27, ' '));
}

TEST(StartUp, MainMenuScreen) {
    Harness h;
    h.script().Key("x");
    EXPECT_EQ(h.RunProgram(), -1);
    const std::string shade = "▒";
    EXPECT_EQ(h.Row(1), "╔" + Times(78, "═") + "╗");
    EXPECT_EQ(h.Row(2), Line({{1, "║"}, {3, "09:30 am "}, {20, "Tallybook v2.4"}, {68, "12-22-2026"}, {80, "║"}}));
    EXPECT_EQ(h.Row(3), "╠" + Times(78, "═") + "╣");
    EXPECT_EQ(h.Row(8), Line({{1, "║"}, {29, "╔" + Times(19, "═") + "╗"}, {80, "║"}}, shade));
    EXPECT_EQ(h.Row(9), Line({{1, "║"}, {29, "║     Main Menu     ║░░"}, {80, "║"}}, shade));
    EXPECT_EQ(h.Row(11), Line({{1, "║"}, {29, "║ Edit Collection   ║░░"}, {80, "║"}}, shade));
    EXPECT_EQ(h.Row(16), Line({{1, "║"}, {29, "╚" + Times(19, "═") + "╝░░"}, {80, "║"}}, shade));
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

}  // namespace
}  // namespace tally::test

// SPDX-License-Identifier: MIT
// Framed boxes with their shadow, and the background's work area and key-hint line.
#include "kit/box.h"

#include <gtest/gtest.h>

#include "kit/console.h"
#include "support/harness.h"

namespace tally::test {
namespace {

TEST(DrawBox, DoubleFrameTitleSeparatorBodyAndShadow) {
    Harness h;
    // Fills the work area with ▒ first, so that the cells the box leaves alone differ from its ░
    // shadow.
    ShowKeyHints(h.p);
    DrawBox(h.p, 5, 10, 9, 20, 1);
    const std::string shade = "▒";
    EXPECT_EQ(h.Cells(4, 9, 23), Times(15, shade));   // row top - 1 untouched
    // The frame takes columns 10 to 20; the slice reaches one column left and three right of it,
    // to catch a shadow that is too wide or starts a row early.
    EXPECT_EQ(h.Cells(5, 9, 23), "▒╔═════════╗▒▒▒");  // row top: no shadow
    EXPECT_EQ(h.Cells(6, 9, 23), "▒║         ║░░▒");
    EXPECT_EQ(h.Cells(7, 9, 23), "▒╠═════════╣░░▒");
    EXPECT_EQ(h.Cells(8, 9, 23), "▒║         ║░░▒");
    EXPECT_EQ(h.Cells(9, 9, 23), "▒╚═════════╝░░▒");
    EXPECT_EQ(h.Cells(10, 9, 23), "▒▒" + Times(12, "░") + "▒");  // columns left+1 .. right+2
}

TEST(DrawBox, AnyStyleButOneIsSingleLine) {
    for (int style : {0, 7, -1}) {
        Harness h;
        DrawBox(h.p, 2, 2, 6, 6, style);
        EXPECT_EQ(h.Cells(2, 2, 6), "┌───┐") << style;
        EXPECT_EQ(h.Cells(4, 2, 6), "├───┤") << style;
        EXPECT_EQ(h.Cells(6, 2, 6), "└───┘") << style;
    }
}

TEST(DrawBox, RightColumnEightyHasNoShadow) {
    Harness h;
    // With the right edge at column 80 a side shadow would fall off the screen; row 25 is still
    // free below the box, yet stays blank as well.
    DrawBox(h.p, 1, 1, 24, 80, 1);
    EXPECT_EQ(h.Row(25), std::string(80, ' '));
    EXPECT_EQ(h.Cells(24, 1, 3), "╚══");
}

TEST(DrawBox, DrawsInTheCurrentColours) {
    Harness h;
    SetColors(h.p, 14, 1);
    DrawBox(h.p, 5, 10, 9, 20, 1);
    EXPECT_EQ(h.At(5, 10).fg, 14);
    // Row 10 lies below the frame, so this cell belongs to the shadow, which takes the current
    // background too.
    EXPECT_EQ(h.At(10, 15).bg, 1);
}

TEST(ShowKeyHints, RepaintsWorkAreaHintsAndNameField) {
    Harness h;
    h.p.colors = {15, 1, 0, 3};
    h.p.collectionName = "GAMES.DAT";
    // This older hint has 38 characters and the new one 29, so the spaces expected after the new
    // text prove that the rest was erased.
    PrintAt(h.p, 23, 3, "<- Last,-> Next,<Home>=Start,<End>=End");
    ShowKeyHints(h.p);
    for (int row = 4; row <= 21; ++row) EXPECT_EQ(h.Cells(row, 2, 79), Times(78, "▒")) << row;
    EXPECT_EQ(h.Cells(23, 3, 42), "<Enter=Continue> <Esc=Cancel>           ");
    EXPECT_EQ(h.Cells(23, 43, 78), " GAMES.DAT" + std::string(26, ' '));
    EXPECT_EQ(h.At(23, 42).bg, 1);
    EXPECT_EQ(h.At(23, 43).bg, 3);
    EXPECT_EQ(h.At(23, 78).fg, 0);
    EXPECT_EQ(h.machine.screen.fg(), 15);  // the normal colours are left set
}

}  // namespace
}  // namespace tally::test

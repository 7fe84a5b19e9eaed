// SPDX-License-Identifier: MIT
// The console model: printing, line ends and the scroll on the last row.
#include "machine/screen.h"

#include <gtest/gtest.h>

#include "machine/cp437.h"

namespace tally {
namespace {

// "ab" from column 10 leaves the cursor at 12, and "c" goes on from there, so the text fills
// columns 10 to 12, which are characters 9 to 11 of the row's string.
TEST(Screen, PrintTextStaysOrEndsTheLine) {
    Screen s;
    s.SetColors(14, 1);
    s.Locate(3, 10);
    s.PrintText("ab", Ending::Stay);
    EXPECT_EQ(s.cursor().row, 3);
    EXPECT_EQ(s.cursor().column, 12);
    s.PrintText("c", Ending::LineEnd);
    EXPECT_EQ(s.cursor().row, 4);
    EXPECT_EQ(s.cursor().column, 1);
    EXPECT_EQ(s.RowText(3).substr(9, 3), "abc");
    EXPECT_EQ(s.At(3, 10).fg, 14);
    EXPECT_EQ(s.At(3, 10).bg, 1);
}

// Row 26 does not exist, so the line end moves every row up by one: "bottom" lands on row 24,
// "top" is lost, row 25 is blank and the cursor stays on it.
TEST(Screen, LineEndOnTheLastRowScrollsEverythingUp) {
    Screen s;
    s.Locate(1, 1);
    s.PrintText("top", Ending::LineEnd);
    s.Locate(25, 1);
    s.PrintText("bottom", Ending::LineEnd);
    EXPECT_EQ(s.RowText(24).substr(0, 6), "bottom");
    EXPECT_EQ(s.RowText(25), std::string(80, ' '));
    EXPECT_EQ(s.RowText(1).substr(0, 3), "   ");
    EXPECT_EQ(s.cursor().row, 25);
}

// The 80th character already fills the row. If that and the line end each moved the cursor, it
// would stand on row 7 and leave row 6 empty.
TEST(Screen, AFullRowWithLineEndMovesDownOnce) {
    Screen s;
    s.Locate(5, 1);
    s.PrintText(std::string(80, 'x'), Ending::LineEnd);
    EXPECT_EQ(s.cursor().row, 6);
    EXPECT_EQ(s.RowText(6), std::string(80, ' '));
}

TEST(Screen, ClearScreenUsesTheCurrentBackground) {
    Screen s;
    s.SetColors(7, 4);
    s.Locate(9, 9, 0, 1, 2);
    s.ClearScreen();
    EXPECT_EQ(s.At(25, 80).bg, 4);
    EXPECT_EQ(s.cursor().row, 1);
    EXPECT_EQ(s.cursor().column, 1);
    EXPECT_FALSE(s.cursor().visible);
    EXPECT_EQ(s.cursor().startLine, 1);  // Locate's optional arguments stay as last set
}

TEST(CodePage437, EveryCodeHasAGlyphThatMapsBack) {
    // Code 0 is left out of the round trip, which starts at 1.
    for (int code = 1; code < 256; ++code) {
        auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
        ASSERT_TRUE(back.has_value()) << code;
        EXPECT_EQ(*back, code);
    }
    EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB\xB0\xB1\x82"), "╔═╗░▒é");
    // A character without a code is dropped, with nothing put in its place.
    EXPECT_EQ(Utf8ToCp437("é€x"), "\x82x");  // no euro sign in the PC set
}

}  // namespace
}  // namespace tally

// SPDX-License-Identifier: MIT
// Colour files that are short, long or hold numbers no console has: the program starts, draws
// every screen with the numbers as they are (the terminal folds them in when it presents them)
// and rewrites nothing but the scheme's own eight bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "kit/console.h"
#include "support/case_names.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

using Bytes = std::vector<std::uint8_t>;

struct ColorFileCase {
    const char* label;
    Bytes file;
    ColorScheme scheme;  // as the program takes it
};

class HostileColorFile : public ::testing::TestWithParam<ColorFileCase> {
  protected:
    void SetUp() override { WriteBytes("tally24.cfg", GetParam().file); }
    // Past the credits, a while in the main menu, then Other and Change Colors.
    ScriptedTerminal& ToChangeColors(double secondsInTheMainMenu = 0) {
        h.script().Key("x");
        if (secondsInTheMainMenu > 0) h.script().Wait(secondsInTheMainMenu);
        return h.script()
            .Key(keys::kDown)
            .Key(keys::kDown)
            .Key(keys::kDown)
            .Key(keys::kEnter)
            .Key(keys::kDown)
            .Key(keys::kEnter);
    }
    Harness h;
};

TEST_P(HostileColorFile, StartUpMenusAndClockTakeTheNumbersAsTheyAre) {
    const ColorScheme& scheme = GetParam().scheme;
    ToChangeColors(61);             // long enough for the clock's refresh
    EXPECT_EQ(h.RunProgram(), -1);  // nothing ended the program before the script ran out
    EXPECT_EQ(h.p.colors, scheme);
    EXPECT_EQ(h.Cells(10, 30, 50), "║   Change Colors   ║");
    EXPECT_EQ(h.Cells(2, 3, 10), "09:31 am");
    for (const auto& [row, column] : {std::pair{10, 34}, std::pair{2, 3}}) {
        EXPECT_EQ(h.At(row, column).fg, scheme.normalFg) << row;
        EXPECT_EQ(h.At(row, column).bg, scheme.normalBg) << row;
    }
    EXPECT_EQ(h.At(12, 31).fg, scheme.highlightFg);
    EXPECT_EQ(h.At(12, 31).bg, scheme.highlightBg);
    EXPECT_EQ(ReadBytes("tally24.cfg"), GetParam().file);
}

TEST_P(HostileColorFile, AChoiceRewritesOnlyTheSchemesEightBytes) {
    ToChangeColors().Key(keys::kDown).Key(keys::kEnter).Key(keys::kEsc);  // White over Blue
    EXPECT_EQ(h.RunProgram(), -1);
    EXPECT_EQ(h.p.colors, (ColorScheme{15, 1, 0, 3}));
    EXPECT_EQ(h.Cells(10, 30, 50), "║      Other        ║");
    Bytes expected = {15, 0, 1, 0, 0, 0, 3, 0};
    const Bytes& file = GetParam().file;
    if (file.size() > expected.size())
        expected.insert(expected.end(), file.begin() + 8, file.end());
    EXPECT_EQ(ReadBytes("tally24.cfg"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileColorFile,
    ::testing::Values(
        // The missing bytes read as zeros: black highlight text on black.
        ColorFileCase{"ThreeBytes", {14, 0, 1}, {14, 1, 0, 0}},
        ColorFileCase{"TwentyBytes",
                      {15, 0, 1, 0, 14, 0, 4, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                      {15, 1, 14, 4}},
        ColorFileCase{
            "OutOfRange", {99, 0, 0xFB, 0xFF, 0x2C, 0x01, 0x00, 0x80}, {99, -5, 300, -32768}}),
    ByCaseName());

}  // namespace
}  // namespace tally::test

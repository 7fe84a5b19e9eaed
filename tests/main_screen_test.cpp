// SPDX-License-Identifier: MIT
// The background screen, its clock and date, and the credits box.
#include "app/main_screen.h"

#include <gtest/gtest.h>

#include "app/credits.h"
#include "kit/console.h"
#include "support/harness.h"

namespace tally::test {
namespace {

// Up to hour 12 the hour has two digits and no leading space, and midnight stays "00". From 13 on,
// 12 is subtracted and a space put in front, so 22:10 gives " 10:10 pm ", one cell longer than
// "09:30 am ".
TEST(ClockText, HoursMinutesAndSuffix) {
    const struct {
        int hour, minute;
        const char* text;
    } cases[] = {
        {0, 5, "00:05 am "},  {9, 30, "09:30 am "},  {11, 59, "11:59 am "},  {12, 0, "12:00 pm "},
        {13, 5, " 1:05 pm "}, {21, 45, " 9:45 pm "}, {22, 10, " 10:10 pm "}, {23, 59, " 11:59 pm "},
    };
    for (const auto& c : cases) {
        Harness h;
        h.clock.Set(2026, 1, 2, c.hour, c.minute, 7);
        EXPECT_EQ(ClockText(h.p), c.text);
    }
}

TEST(RefreshClock, RewritesClockAndDateAfterSixtySeconds) {
    Harness h;
    // Sixty seconds from 23:59:30 is 00:00:30 on the first of January, so one refresh changes the
    // hour, the suffix, the day, the month and the year.
    h.clock.Set(2026, 12, 31, 23, 59, 30);
    h.machine.StartPeriodicEvent(60, [&] { RefreshClock(h.p); });
    DrawMainScreen(h.p);
    EXPECT_EQ(h.Cells(2, 3, 12), " 11:59 pm ");
    h.script().Wait(60);
    // The refresh runs while WaitKeyChar waits for a key. None comes, so the wait ends with the
    // script.
    h.RunUntilDry([&] { WaitKeyChar(h.p); });
    // Midnight: the clock shrinks back and column 12 keeps the space written there before.
    EXPECT_EQ(h.Cells(2, 3, 12), "00:00 am  ");
    EXPECT_EQ(h.Cells(2, 68, 77), "01-01-2027");
    EXPECT_FALSE(h.machine.screen.cursor().visible);
    EXPECT_EQ(h.machine.screen.cursor().row, 3);
    EXPECT_EQ(h.machine.screen.cursor().column, 1);
}

TEST(DrawMainScreen, NameFieldFillsThirtySixHighlightedCells) {
    Harness h;
    h.p.colors = {14, 1, 15, 5};
    // With its leading space a name of 35 characters fills the 36 cells of columns 43 to 78
    // exactly, leaving a blank in column 79 before the border.
    h.p.collectionName = std::string(35, 'N');
    DrawMainScreen(h.p);
    EXPECT_EQ(h.Cells(23, 42, 80), "  " + std::string(35, 'N') + " ║");
    EXPECT_EQ(h.At(23, 43).bg, 5);
    EXPECT_EQ(h.At(23, 78).bg, 5);
    EXPECT_EQ(h.At(2, 20).fg, 14);
    EXPECT_EQ(h.machine.screen.fg(), 14);  // the normal colours are left set
    for (int row = 4; row <= 21; ++row) EXPECT_EQ(h.Cells(row, 2, 79), std::string(78, ' '));
}

TEST(Credits, BoxTitleBarAndClockOnTheClearedScreen) {
    Harness h;
    // No main screen is drawn here. The clock and date on row 2 come from the event alone, one
    // minute after 09:30, and row 1 stays blank.
    h.machine.StartPeriodicEvent(60, [&] { RefreshClock(h.p); });
    h.script().Wait(60);
    h.RunUntilDry([&] { ShowCredits(h.p); });
    EXPECT_EQ(h.Cells(10, 29, 57), "╔" + Times(25, "═") + "╗  ");
    EXPECT_EQ(h.Cells(11, 29, 57), "║ Tallybook v2.4          ║░░");
    EXPECT_EQ(h.At(11, 30).bg, h.p.colors.highlightBg);
    EXPECT_EQ(h.At(11, 54).bg, h.p.colors.highlightBg);
    // The box covers columns 29 to 55, so its shadow's last row covers 30 to 57, which is 28
    // cells.
    EXPECT_EQ(h.Cells(16, 29, 58), " " + Times(28, "░") + " ");
    EXPECT_EQ(h.Cells(2, 3, 11), "09:31 am ");
    EXPECT_EQ(h.Cells(2, 68, 77), "12-22-2026");
    EXPECT_EQ(h.Cells(1, 1, 80), std::string(80, ' '));
}

TEST(Credits, AnArrowKeyEndsTheWaitAndLeavesNothingBehind) {
    Harness h;
    h.script().Key(keys::kUp).Key("n");
    EXPECT_FALSE(h.RunUntilDry([&] { ShowCredits(h.p); }));
    // Had only the first half of the arrow been taken, its scan code would come back here instead
    // of "n".
    EXPECT_EQ(h.machine.WaitKeyChar(), "n");
}

TEST(Credits, WithAMouseEitherButtonEndsTheWait) {
    for (int button : {0, 1}) {
        Harness h;
        h.WithMouse();
        h.script().Click(5, 5, button);
        EXPECT_FALSE(h.RunUntilDry([&] { ShowCredits(h.p); })) << button;
    }
    Harness noMouse;
    noMouse.script().Click(5, 5, 0);
    // Without a mouse the click goes unnoticed, so the credits are still waiting when the script
    // ends.
    EXPECT_TRUE(noMouse.RunUntilDry([&] { ShowCredits(noMouse.p); }));
}

}  // namespace
}  // namespace tally::test

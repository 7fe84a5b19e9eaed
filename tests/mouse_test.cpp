// SPDX-License-Identifier: MIT
// The mouse driver fed by terminal reports, and the operations on its gateway.
#include "mouse/mouse.h"

#include <gtest/gtest.h>

#include "mouse/mouse_driver.h"

namespace tally {
namespace {

using Kind = MouseReport::Kind;

// Googletest builds a fresh fixture for each test, so no release or motion count carries over from
// one to the next. The driver is declared before the gateway because members are built in that
// order and the gateway takes the driver.
struct MouseFixture : ::testing::Test {
    MouseDriver driver;
    Mouse mouse{driver};
    void SetUp() override {
        // The driver has to be installed before the reset, which otherwise answers 0 for no mouse.
        driver.SetInstalled(true);
        MouseReset(mouse);
    }
    // Reports give the terminal cell counted from 0. The release half is what MouseReleaseInfo
    // counts.
    void Click(int column, int row, int button) {
        driver.Feed({column, row, Kind::Press, button});
        driver.Feed({column, row, Kind::Release, button});
    }
};

TEST(MouseReset, AnswersMinusOneWithADriverAndZeroWithout) {
    MouseDriver none;
    Mouse absent{none};
    MouseReset(absent);
    EXPECT_EQ(absent.mousePresent, 0);
    MouseDriver driver;
    driver.SetInstalled(true);
    Mouse present{driver};
    MouseReset(present);
    EXPECT_EQ(present.mousePresent, -1);
}

TEST_F(MouseFixture, ReleasesAreCountedPerButtonSinceTheLastQuery) {
    Click(3, 4, 0);
    Click(3, 4, 0);
    Click(3, 4, 1);
    MouseReleaseInfo(mouse, 0);
    EXPECT_EQ(mouse.mouseReleases, 2);
    // The first query took the count of 2 with it, so asking again at once gives 0.
    MouseReleaseInfo(mouse, 0);
    EXPECT_EQ(mouse.mouseReleases, 0);
    MouseReleaseInfo(mouse, 1);  // querying the left button left the right one alone
    EXPECT_EQ(mouse.mouseReleases, 1);
}

TEST_F(MouseFixture, ClearClicksDiscardsEverythingPending) {
    Click(1, 1, 0);
    Click(1, 1, 1);
    MouseClearClicks(mouse);
    MouseReleaseInfo(mouse, 0);
    EXPECT_EQ(mouse.mouseReleases, 0);
    MouseReleaseInfo(mouse, 1);
    EXPECT_EQ(mouse.mouseReleases, 0);
}

TEST_F(MouseFixture, PositionsAreInEighthsAndKeptInsideTheRanges) {
    MouseSetXRange(mouse, 240, 384);
    MouseSetYRange(mouse, 88, 104);
    // The row comes before the column here, unlike in a report: 88 is row 11 and 240 is column 30,
    // both in eighths of a cell.
    MouseSetPosition(mouse, 88, 240);
    MousePoll(mouse);
    EXPECT_EQ(mouse.mouseY, 88);
    MouseMotion(mouse);
    EXPECT_EQ(mouse.mouseMotionY, 0);  // placing the pointer is not a motion
    // Row 12 becomes 12 * 8 = 96, within 88 to 104. Row 24, fed next, would be 192 and is held at
    // 104.
    driver.Feed({35, 12, Kind::Motion, -1});
    MousePoll(mouse);
    EXPECT_EQ(mouse.mouseY, 96);
    driver.Feed({35, 24, Kind::Motion, -1});  // below the range: the nearest row inside
    MousePoll(mouse);
    EXPECT_EQ(mouse.mouseY, 104);
}

TEST_F(MouseFixture, MotionCountsVerticalMovementSinceTheLastQuery) {
    // This query empties the counter, so what the next one finds comes from the report alone.
    MouseMotion(mouse);
    driver.Feed({10, 5, Kind::Motion, -1});
    MouseMotion(mouse);
    EXPECT_NE(mouse.mouseMotionY, 0);
    MouseMotion(mouse);
    EXPECT_EQ(mouse.mouseMotionY, 0);
    // The row stays 5 while the column goes from 10 to 20, so the vertical count has nothing to
    // add.
    driver.Feed({20, 5, Kind::Motion, -1});  // horizontal only
    MouseMotion(mouse);
    EXPECT_EQ(mouse.mouseMotionY, 0);
}

TEST_F(MouseFixture, QueriesLeaveEachOthersCountersAlone) {
    driver.Feed({10, 9, Kind::Motion, -1});
    Click(10, 9, 0);
    MousePoll(mouse);
    MouseReleaseInfo(mouse, 0);
    EXPECT_EQ(mouse.mouseReleases, 1);  // the position query kept the release count
    MouseMotion(mouse);
    EXPECT_NE(mouse.mouseMotionY, 0);  // the release query kept the motion
}

TEST_F(MouseFixture, AReportsPositionCountsBeforeItsButtonChange) {
    // No motion report comes first, so the position can only come from the release itself: 10 * 8
    // = 80 and 3 * 8 = 24.
    driver.Feed({10, 3, Kind::Release, 0});
    // Function 6 with button 0 asks for the left button's releases. The count comes back in bx,
    // the column in cx and the row in dx.
    std::int16_t ax = 6, bx = 0, cx = 0, dx = 0;
    MouseCall(mouse, ax, bx, cx, dx);
    EXPECT_EQ(bx, 1);
    EXPECT_EQ(cx, 80);
    EXPECT_EQ(dx, 24);
}

TEST_F(MouseFixture, ReleasesAreWhereTheTerminalsPointerWasOutsideTheRanges) {
    MouseSetXRange(mouse, 240, 384);
    MouseSetYRange(mouse, 88, 104);
    // Column 2 and row 20 are 16 and 160 in eighths, outside both ranges. The release keeps these
    // numbers while the polled row is held at 104.
    Click(2, 20, 0);
    MousePoll(mouse);
    EXPECT_EQ(mouse.mouseY, 104);  // the driver's pointer stays inside
    MouseReleaseInfo(mouse, 0);
    EXPECT_EQ(mouse.mouseReleases, 1);
    EXPECT_EQ(mouse.mouseReleaseX, 16);
    EXPECT_EQ(mouse.mouseReleaseY, 160);
    driver.Feed({-3, -1, Kind::Release, 1});  // left of and above a centred screen
    MouseReleaseInfo(mouse, 1);
    EXPECT_EQ(mouse.mouseReleaseX, -24);
    EXPECT_EQ(mouse.mouseReleaseY, -8);
}

}  // namespace
}  // namespace tally

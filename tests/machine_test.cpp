// SPDX-License-Identifier: MIT
// The keyboard, the clock's periodic event and the timed pause.
#include <gtest/gtest.h>

#include "kit/console.h"
#include "support/harness.h"

namespace tally::test {
namespace {

// WaitKeyChar hands out an extended key in two calls, first a NUL and then the scan code it kept
// back. For the Up key that second character is "H".
TEST(Keyboard, WaitKeyCharKeepsTheScanCodeOfAnExtendedKey) {
    Harness h;
    h.script().Key(keys::kUp).Key("a");
    // The count constructor is needed here: a string built from the literal "\0" would be empty
    // and so mean no key.
    EXPECT_EQ(h.machine.WaitKeyChar(), std::string(1, '\0'));
    // A poll in between does not see the kept scan code; it sees the next real key.
    EXPECT_EQ(h.machine.PollKey(), "a");
    EXPECT_EQ(h.machine.WaitKeyChar(), "H");
}

TEST(Keyboard, PollKeyGivesBothCharactersOfAnExtendedKeyAtOnce) {
    Harness h;
    h.script().Key(keys::kDown);
    EXPECT_EQ(h.machine.PollKey(), keys::kDown);
}

TEST(Keyboard, PollKeyAnswersEmptyAfterAMouseReport) {
    Harness h;
    h.WithMouse();
    // The mouse report uses up one whole poll, so the "z" behind it only arrives with the second.
    h.script().MoveMouse(5, 5).Key("z");
    EXPECT_EQ(h.machine.PollKey(), "");
    EXPECT_EQ(h.machine.PollKey(), "z");
}

TEST(Keyboard, TheScreenIsPresentedBeforeEveryWait) {
    Harness h;
    h.script().Key("a");
    h.machine.PollKey();
    EXPECT_EQ(h.terminal.presents, 1);
}

TEST(PeriodicEvent, RunsOneIntervalAfterTheStartAndEveryIntervalAfter) {
    Harness h;
    int runs = 0;
    h.machine.StartPeriodicEvent(60, [&] { ++runs; });
    // The waits add up, so the keys arrive 59, 61 and 181 s after the start. The event falls due
    // at 60, 120 and 180 s, which gives 0, 1 and 3 runs.
    h.script().Wait(59).Key("a").Wait(2).Key("b").Wait(120).Key("c");
    EXPECT_EQ(h.machine.WaitKeyChar(), "a");
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(h.machine.WaitKeyChar(), "b");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(h.machine.WaitKeyChar(), "c");
    EXPECT_EQ(runs, 3);
}

TEST(Sleep, EndsAtTheTimeOrAtAKeyWhichStaysUnread) {
    Harness h;
    const double start = h.clock.Seconds();
    h.machine.Sleep(1);
    EXPECT_DOUBLE_EQ(h.clock.Seconds() - start, 1);

    h.script().Wait(0.25).Key("q");
    const double before = h.clock.Seconds();
    h.machine.Sleep(1);
    // The key comes after 0.25 s and cuts the one-second pause short there.
    EXPECT_DOUBLE_EQ(h.clock.Seconds() - before, 0.25);
    EXPECT_EQ(h.machine.PollKey(), "q");
}

TEST(CommandProcessor, LendsTheTerminalAndDropsWhatWasTypedMeanwhile) {
    Harness h;
    int runs = 0;
    h.machine.commandProcessor = [&] {
        EXPECT_EQ(h.terminal.suspends, 1);
        EXPECT_EQ(h.terminal.resumes, 0);
        ++runs;
        return 0;
    };
    // Reading only the first half of the arrow leaves its scan code kept in the machine when the
    // shell starts.
    h.script().Key(keys::kUp);
    EXPECT_EQ(h.machine.WaitKeyChar(), std::string(1, '\0'));
    h.machine.RunCommandProcessor();
    // Without this count a callback that was never called would pass, because its expectations
    // would simply not run.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(h.terminal.resumes, 1);
    h.script().Key("k");
    EXPECT_EQ(h.machine.WaitKeyChar(), "k");  // the scan code kept before the shell is gone
}

}  // namespace
}  // namespace tally::test

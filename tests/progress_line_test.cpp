// SPDX-License-Identifier: MIT
// The command line's progress line: on a terminal only, only once the work has lasted, wiped at
// the end.
#include "cli/progress_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace tally::test {
namespace {

// Both ends of a pseudo-terminal, the one a program writes to and the one that reads it.
struct PseudoTerminal {
    PseudoTerminal() {
        controller = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (controller < 0 || ::grantpt(controller) != 0 || ::unlockpt(controller) != 0) return;
        device = ::open(::ptsname(controller), O_RDWR | O_NOCTTY);
        ::fcntl(controller, F_SETFL, O_NONBLOCK);
    }
    ~PseudoTerminal() {
        if (device >= 0) ::close(device);
        if (controller >= 0) ::close(controller);
    }
    std::string Read() const {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(controller, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }
    int controller = -1;
    int device = -1;
};

TEST(ProgressLine, OnATerminalOnceTheWorkLastsAndWipedAtTheEnd) {
    PseudoTerminal terminal;
    ASSERT_GE(terminal.device, 0);
    double now = 100;
    {
        ProgressLine line("tallybook export", 200, "records", terminal.device, [&] { return now; });
        now += 0.4;
        line.Update(10);
        EXPECT_EQ(terminal.Read(), "");  // not yet half a second
        now += 0.2;
        line.Update(50);
        EXPECT_EQ(terminal.Read(), "\rtallybook export: 25% (50 of 200 records)\x1b[K");
        now += 0.05;
        line.Update(60);
        EXPECT_EQ(terminal.Read(), "");  // drawn at most ten times a second
        now += 0.1;
        line.Update(300);  // more than the total is all of it
        EXPECT_EQ(terminal.Read(), "\rtallybook export: 100% (200 of 200 records)\x1b[K");
    }
    EXPECT_EQ(terminal.Read(), "\r\x1b[K");
}

TEST(ProgressLine, WithoutATotalCountsWhatIsDone) {
    PseudoTerminal terminal;
    ASSERT_GE(terminal.device, 0);
    double now = 0;
    ProgressLine line("tallybook import", 0, "rows read", terminal.device, [&] { return now; });
    now = 1;
    line.Update(4096);
    EXPECT_EQ(terminal.Read(), "\rtallybook import: 4096 rows read\x1b[K");
}

TEST(ProgressLine, NothingGoesToAPipeOrAFile) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    double now = 0;
    {
        ProgressLine line("tallybook check", 10, "records", pipeEnds[1], [&] { return now; });
        now = 10;
        line.Update(5);
    }
    ::close(pipeEnds[1]);
    char byte;
    EXPECT_EQ(::read(pipeEnds[0], &byte, 1), 0);
    ::close(pipeEnds[0]);
}

}  // namespace
}  // namespace tally::test

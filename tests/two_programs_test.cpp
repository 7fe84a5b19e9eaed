// SPDX-License-Identifier: MIT
// Two Tallybooks on one collection, each the whole program over its own scripted terminal: the
// second one to ask for the collection is told at once that it is open in the other, goes back
// to the main menu having written nothing, and gets it once the first has gone back to its main
// menu. In no order of their steps is a record lost.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "app/start_up.h"
#include "kit/console.h"
#include "machine/cp437.h"
#include "machine/numbers_and_text.h"
#include "storage/record.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

using Keys = std::vector<std::string>;
const std::string kEnter = keys::kEnter, kEsc = keys::kEsc, kDown = keys::kDown;

// A scripted terminal that, when its keys run out, runs the next of its turns (the other
// program's part) before it waits again; a turn may give this one more keys.
class TurnTakingTerminal : public ScriptedTerminal {
  public:
    using ScriptedTerminal::ScriptedTerminal;
    std::deque<std::function<void()>> turns;
    std::optional<InputEvent> ReadEvent(double timeoutSeconds, bool sleeping) override {
        while (Empty() && !turns.empty()) {
            const std::function<void()> turn = std::move(turns.front());
            turns.pop_front();
            turn();
        }
        return ScriptedTerminal::ReadEvent(timeoutSeconds, sleeping);
    }
};

// One whole program. Both share the test's current directory.
struct Tallybook {
    TestClock clock;
    TurnTakingTerminal terminal{clock};
    MouseDriver mouseDriver;
    Machine machine{terminal, clock, mouseDriver};
    Program p{machine};

    // From the start-up until its keys and turns run out.
    void Run(const Keys& keys) {
        terminal.Keys(keys);
        try {
            RunTallybook(p);
        } catch (const ScriptExhausted&) {
        }
    }
    std::string Cells(int row, int from, int to) const {
        return Cp437ToUtf8(machine.screen.RowBytes(row).substr(
            static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1)));
    }
};

// ---- What each program does, from the start-up

const Keys kEditC = {"x", kEnter, "c", kEnter};
const Keys kSortC = {"x", kDown, kEnter, "c", kEnter};
const Keys kSearchC = {"x", kDown, kDown, kEnter, "c", kEnter};

Keys Then(Keys keys, const Keys& more) {
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}
Keys Enters(int n) {
    return Keys(static_cast<std::size_t>(n), kEnter);
}
// In the Edit Collection menu: a new record with that name, the form left open for the next.
Keys EnterRecord(const std::string& name) {
    return Then({kEnter, name}, Enters(kFieldCount));
}
// In the Edit Collection menu: deletes record n and stays at the message.
Keys DeleteRecord(int n) {
    return {kDown, kDown, kEnter, kEnter, std::to_string(n), kEnter};
}
// In the Search Collection menu: appends the letter to record n's name and stays at the message.
Keys ChangeName(int n, const std::string& letter) {
    return Then({kDown, kEnter, std::to_string(n), kEnter, letter}, Enters(kFieldCount));
}

struct Scenario {
    const char* label;
    Keys holder;        // A, from its start-up until it has the collection, in mid-operation
    Keys intruder;      // B, from its start-up until it asks for the collection
    Keys holderRest;    // A, from there back to its main menu
    Keys intruderNext;  // B, from its start-up again: its whole operation
    std::vector<std::string> names;  // of the collection's records at the end
};

void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.label;
}

std::vector<std::string> NamesIn(const std::string& file) {
    std::vector<std::string> names;
    for (const CollectionRecord& r : ReadCollection(file)) names.push_back(Trim(r.name));
    return names;
}

class TwoPrograms : public ::testing::TestWithParam<Scenario> {
  protected:
    void SetUp() override {
        WriteCollection("C", {MakeRecord("Gamma"), MakeRecord("Alpha"), MakeRecord("Beta")});
    }
    TempDir dir;
};

TEST_P(TwoPrograms, TheSecondIsToldTheCollectionIsBusyAndNothingIsLost) {
    const Scenario& s = GetParam();
    Tallybook a, b;
    std::vector<std::uint8_t> beforeIntruder, afterIntruder;
    std::vector<std::string> busyBox;  // rows 8 to 15 of B's screen
    std::string backAt;

    a.terminal.turns.push_back([&] {
        // A has the collection; B asks for it, reads the box and presses a key.
        beforeIntruder = ReadBytes("C");
        b.terminal.turns.push_back([&] {
            for (int row = 8; row <= 15; ++row) busyBox.push_back(Trim(b.Cells(row, 1, 80)));
            b.terminal.Key("x");
        });
        b.terminal.turns.push_back([&] { backAt = Trim(b.Cells(9, 30, 48)); });
        b.Run(s.intruder);
        afterIntruder = ReadBytes("C");
        a.terminal.Keys(s.holderRest);
    });
    // A is back in its main menu; B asks again and does what it came for.
    a.terminal.turns.push_back([&] { b.Run(s.intruderNext); });
    a.Run(s.holder);

    const std::string reason =
        "Open in another Tallybook (process " + std::to_string(::getpid()) + "):";
    ASSERT_EQ(busyBox.size(), 8u);
    EXPECT_NE(busyBox[1].find("Collection in Use"), std::string::npos) << busyBox[1];
    EXPECT_NE(busyBox[3].find("║ " + reason + " ║"), std::string::npos) << busyBox[3];
    EXPECT_NE(busyBox[4].find("║ C "), std::string::npos) << busyBox[4];
    EXPECT_NE(busyBox[6].find("║ Press any key to continue"), std::string::npos) << busyBox[6];
    EXPECT_EQ(backAt, "Main Menu");
    EXPECT_EQ(afterIntruder, beforeIntruder);  // the intruder wrote nothing
    EXPECT_EQ(NamesIn("C"), s.names);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, TwoPrograms,
    ::testing::Values(Scenario{"BothEntering",
                               Then(Then(kEditC, EnterRecord("Delta")), {"Eps"}),
                               kEditC,
                               Then(Then({"ilon"}, Enters(kFieldCount)), {kEsc, kEsc}),
                               Then(Then(kEditC, EnterRecord("Zeta")), {kEsc, kEsc}),
                               {"Gamma", "Alpha", "Beta", "Delta", "Epsilon", "Zeta"}},
                      Scenario{"OneEnteringWhileTheOtherDeletes",
                               Then(kEditC, EnterRecord("Delta")),
                               kEditC,
                               {kEsc, kEsc},
                               Then(Then(kEditC, DeleteRecord(1)), {"x", kEsc, kEsc}),
                               {"Alpha", "Beta", "Delta"}},
                      Scenario{"OneChangingAfterTheOtherDeleted",
                               Then(kEditC, DeleteRecord(2)),
                               kSearchC,
                               {"x", kEsc, kEsc},
                               Then(Then(kSearchC, ChangeName(2, "X")), {"x", kEsc, kEsc}),
                               {"Gamma", "BetaX"}},
                      Scenario{"OneSortingWhileTheOtherDeletes",
                               Then(kSortC, {kEnter}),
                               kEditC,
                               {"x", kEsc},
                               Then(Then(kEditC, DeleteRecord(1)), {"x", kEsc, kEsc}),
                               {"Beta", "Gamma"}},
                      Scenario{"OneDeletingWhileTheOtherSorts",
                               Then(kEditC, DeleteRecord(1)),
                               kSortC,
                               {"x", kEsc, kEsc},
                               Then(kSortC, {kEnter, "x", kEsc}),
                               {"Alpha", "Beta"}},
                      Scenario{"BothDeleting",
                               Then(kEditC, DeleteRecord(1)),
                               kEditC,
                               {"x", kEsc, kEsc},
                               Then(Then(kEditC, DeleteRecord(1)), {"x", kEsc, kEsc}),
                               {"Beta"}}),
    ByCaseName());

// The listing only reads the collection, so another Tallybook prints it while this one has it.
TEST(TwoPrograms, TheListingNeedsNoLock) {
    TempDir dir;
    WriteCollection("C", {MakeRecord("Gamma"), MakeRecord("Alpha")});
    Tallybook a, b;
    b.machine.printer.SetDestination((dir.path() / "listing.txt").string());
    a.terminal.turns.push_back([&] {
        b.Run({"x", kDown, kDown, kDown, kEnter, kEnter, "c", kEnter, "x"});
        a.terminal.Keys(Then(DeleteRecord(1), {"x", kEsc, kEsc}));  // A still writes after
    });
    a.Run(kEditC);
    std::ifstream in(dir.path() / "listing.txt");
    const std::string listing((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    EXPECT_NE(listing.find("SoftWare Name   : Gamma"), std::string::npos);
    EXPECT_NE(listing.find("SoftWare Name   : Alpha"), std::string::npos);
    EXPECT_EQ(NamesIn("C"), std::vector<std::string>{"Alpha"});
}

// Two programs deleting in two collections of one directory at once each keep to their own
// temporary file and their own lock.
TEST(TwoCollections, DeletesInOneDirectoryAtOnceNeverMeet) {
    TempDir dir;
    WriteCollection("C", {MakeRecord("C1"), MakeRecord("C2"), MakeRecord("C3")});
    WriteCollection("D", {MakeRecord("D1"), MakeRecord("D2"), MakeRecord("D3")});
    Tallybook a, b;
    const Keys editD = {"x", kEnter, "d", kEnter};
    a.terminal.turns.push_back([&] {
        // A is at its delete's message; B deletes in D and goes back to its main menu.
        b.Run(Then(Then(editD, DeleteRecord(1)), {"x", kEsc, kEsc}));
        a.terminal.Keys({"x", kEsc, kEsc});
    });
    a.Run(Then(kEditC, DeleteRecord(2)));
    EXPECT_EQ(NamesIn("C"), (std::vector<std::string>{"C1", "C3"}));
    EXPECT_EQ(NamesIn("D"), (std::vector<std::string>{"D2", "D3"}));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Each lock file goes with the program that held it.
    EXPECT_EQ(names, (std::vector<std::string>{"C", "C.BAK", "D", "D.BAK", "tally24.cfg"}));
}

}  // namespace
}  // namespace tally::test

// SPDX-License-Identifier: MIT
// Operations that last: the box that shows how far they have got, Esc that stops them with the
// collection exactly as it was, and keys typed meanwhile that do not act afterwards. The clock
// moves on with every read, as it would while a large collection is worked through.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kit/console.h"
#include "kit/progress.h"
#include "machine/numbers_and_text.h"
#include "ops/delete_records.h"
#include "ops/print_records.h"
#include "ops/sort_records.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

namespace fs = std::filesystem;

constexpr int kRecords = 2000;

// Names in an order that a sort by name changes throughout.
std::vector<CollectionRecord> Shuffled() {
    std::vector<CollectionRecord> records;
    for (int i = 0; i < kRecords; ++i) {
        const int n = (i * 7919) % kRecords;
        records.push_back(MakeRecord("Title " + std::to_string(100000 + n), n, 0.25f * n));
    }
    return records;
}

// The box's rows as the screen showed them the first time the title was on it.
struct Seen {
    std::vector<std::string> rows;  // rows 9 to 15
};

class LongOperation : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteCollection("C", Shuffled());
        h.p.collectionName = "C";
        h.machine.files.OpenRandom("C", 1, kRecordLength);
        before = ReadBytes("C");
    }
    // From now on every clock read is 0.3 s later than the one before.
    void Lasting() { h.clock.TickEveryRead(0.3); }
    // Remembers the screen the first time it shows `title` on the box's title row.
    void Watch(const std::string& title) {
        h.terminal.onPresent = [this, title](const Screen& screen) {
            if (!seen.rows.empty() || screen.RowText(10).find(title) == std::string::npos) return;
            for (int row = 9; row <= 15; ++row) seen.rows.push_back(screen.RowText(row));
        };
    }
    Harness h;
    std::vector<std::uint8_t> before;
    Seen seen;
};

TEST(ProgressBox, ShortWorkDrawsNothingAndLeavesTheKeysTypedAhead) {
    Harness h;
    const std::string screenBefore = h.Row(12);
    h.script().Key("x");
    Progress progress(h.p, "Working", 100);
    for (int done = 0; done <= 100; ++done) progress.Update(static_cast<std::uint64_t>(done));
    EXPECT_FALSE(progress.shown());
    EXPECT_EQ(h.Row(12), screenBefore);
    EXPECT_EQ(h.terminal.presents, 0);
    EXPECT_EQ(WaitKeyChar(h.p), "x");  // still there for what comes next
}

TEST(ProgressBox, AfterHalfASecondShowsTheTitleTheBarAndTheShareDone) {
    Harness h;
    h.clock.TickEveryRead(0.2);
    Progress progress(h.p, "Working", 200);  // the clock read at 0 s
    progress.Update(10);                     // 0.2 s: not yet
    progress.Update(20);                     // 0.4 s: not yet
    EXPECT_FALSE(progress.shown());
    progress.Update(100);  // 0.6 s
    ASSERT_TRUE(progress.shown());
    EXPECT_EQ(h.Cells(9, 25, 55), "╔" + Times(29, "═") + "╗");
    EXPECT_EQ(Trim(h.Cells(10, 26, 54)), "Working");
    EXPECT_EQ(h.Cells(12, 28, 52), Times(10, "█") + Times(10, "░") + "  50%");
    EXPECT_EQ(Trim(h.Cells(13, 26, 54)), "Press ESC to stop");
    EXPECT_EQ(h.Cells(14, 25, 55), "╚" + Times(29, "═") + "╝");
    EXPECT_GT(h.terminal.presents, 0);  // on the terminal, not only in the model
    progress.Update(200);
    EXPECT_EQ(h.Cells(12, 28, 52), Times(20, "█") + " 100%");
}

TEST(ProgressBox, EscThrowsAndOtherKeysAreDropped) {
    Harness h;
    h.clock.TickEveryRead(1);
    h.script().Type("ab");
    Progress progress(h.p, "Working", 10);
    progress.Update(1);
    ASSERT_TRUE(progress.shown());
    h.script().Key(keys::kEsc);
    EXPECT_THROW(progress.Update(2), OperationCancelled);
    h.script().Type("c");
    EXPECT_EQ(WaitKeyChar(h.p), "c");  // a and b went with the work
}

struct CancelCase {
    const char* name;
    const char* working;    // the title while it works
    const char* cancelled;  // the title once Esc stopped it
    const char* note;
    std::function<void(ScriptedTerminal&)> start;  // the keys that start it
    std::function<void(Program&)> run;
};

const CancelCase kCancelCases[] = {
    {"Sort", "Sorting Records", "Sort Cancelled", "Nothing was changed.", [](ScriptedTerminal&) {},
     [](Program& p) { SortRecords(p, 1); }},
    {"Delete", "Deleting Record", "Delete Cancelled", "Nothing was changed.",
     [](ScriptedTerminal& s) { s.Key(keys::kEnter).Type("5").Key(keys::kEnter); },
     [](Program& p) { DeleteRecords(p); }},
    {"Print", "Printing Records", "Printing Cancelled", "The listing was stopped.",
     [](ScriptedTerminal& s) { s.Key(keys::kEnter).Key("x"); },
     [](Program& p) { PrintRecords(p); }},
};

class CancelledOperation : public LongOperation,
                           public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelledOperation, EscLeavesTheCollectionExactlyAsItWasAndSaysSo) {
    const CancelCase& c = GetParam();
    c.start(h.script());
    h.script().Key(keys::kEsc);
    Watch(c.working);
    Lasting();
    EXPECT_TRUE(h.RunUntilDry([&] { c.run(h.p); }));  // waits on the message
    ASSERT_FALSE(seen.rows.empty()) << "the progress box never showed";
    EXPECT_NE(seen.rows[3].find("%"), std::string::npos);
    // The sort names its parts on a row of its own, which puts the hint a row lower.
    const int hintRow = seen.rows[4].find("Press ESC to stop") != std::string::npos ? 4 : 5;
    EXPECT_NE(seen.rows[hintRow].find("Press ESC to stop"), std::string::npos);
    EXPECT_EQ(Trim(h.Cells(10, 26, 54)), c.cancelled);
    EXPECT_EQ(Trim(h.Cells(12, 26, 54)), c.note);
    EXPECT_EQ(Trim(h.Cells(13, 26, 54)), "Press any key to continue");
    EXPECT_EQ(ReadBytes("C"), before);
    // No backup and no new file left beside it (the printer's file is its own).
    std::vector<std::string> names = Names();
    std::erase(names, "printer.out");
    EXPECT_EQ(names, (std::vector<std::string>{"C"}));
}

INSTANTIATE_TEST_SUITE_P(Operations, CancelledOperation, ::testing::ValuesIn(kCancelCases),
                         ByCaseName());

TEST_F(LongOperation, SortCancelledLeavesNothingOfItsTallerBox) {
    h.script().Key(keys::kEsc);
    Watch("Sorting Records");
    Lasting();
    EXPECT_TRUE(h.RunUntilDry([&] { SortRecords(h.p, 1); }));  // waits on "Sort Cancelled"
    ASSERT_FALSE(seen.rows.empty());
    EXPECT_EQ(Trim(h.Cells(10, 26, 54)), "Sort Cancelled");
    EXPECT_EQ(h.Cells(15, 25, 25), "▒");  // the progress box's last row is gone
}

TEST_F(LongOperation, SortShowsItsProgressAndDropsTheKeysTypedMeanwhile) {
    // Three Esc would have closed "Records Sorted", left the Sort menu and opened the quit
    // question; here the keys typed while it works go with the work.
    Watch("Sorting Records");
    Lasting();
    h.script().Type("abc");
    EXPECT_TRUE(h.RunUntilDry([&] { SortRecords(h.p, 1); }));  // waits on "Records Sorted"
    ASSERT_FALSE(seen.rows.empty());
    EXPECT_NE(seen.rows[3].find("%"), std::string::npos);
    EXPECT_EQ(h.Cells(10, 34, 47), "Records Sorted");
    EXPECT_EQ(h.Cells(9, 25, 25), "▒");  // the larger progress box is gone
    const std::vector<CollectionRecord> sorted = ReadCollection("C");
    ASSERT_EQ(sorted.size(), static_cast<std::size_t>(kRecords));
    for (std::size_t i = 1; i < sorted.size(); ++i)
        ASSERT_LE(FieldText(sorted[i - 1], 1), FieldText(sorted[i], 1)) << "place " << i;
}

// Over a slow link the terminal shows "Records Sorted" long after the program wrote it, and the
// keys typed meanwhile were typed at a progress box. The program asks the terminal to say when
// it shows the message; what comes before that answer does not close it.
struct UnseenCase {
    const char* name;
    std::function<void(ScriptedTerminal&)> keys;  // once the message is written
    bool canBeAsked;
    bool closes;    // the message is closed: SortRecords returns by itself
    bool escNote;   // the taller message, saying that the sort was done first
    int questions;  // put to the terminal
};

const UnseenCase kUnseenCases[] = {
    {"KeyBeforeTheAnswerLeavesIt", [](ScriptedTerminal& s) { s.Key(keys::kEnter).Answer(); }, true,
     false, false, 1},
    {"KeysBeforeTheAnswerThenOneAfterClosesIt",
     [](ScriptedTerminal& s) { s.Type("ab").Key(keys::kEnter).Answer().Key("x"); }, true, true,
     false, 1},
    {"EscAfterTheAnswerClosesIt", [](ScriptedTerminal& s) { s.Answer().Key(keys::kEsc); }, true,
     true, false, 1},
    {"EscBeforeTheAnswerSaysTheSortWasDoneFirst",
     [](ScriptedTerminal& s) { s.Key("a").Key(keys::kEsc).Answer(); }, true, false, true, 2},
    {"EscBeforeTheAnswerThenAKeyAfterTheNoteShowsClosesIt",
     [](ScriptedTerminal& s) { s.Key(keys::kEsc).Answer().Key("y").Answer().Key("x"); }, true, true,
     true, 2},
    // A terminal that never answers: after the wait, the keys act as they always did.
    {"NoAnswerAKeyClosesIt", [](ScriptedTerminal& s) { s.Key(keys::kEnter); }, true, true, false,
     1},
    {"NoAnswerAnEscSaysTheSortWasDoneFirst", [](ScriptedTerminal& s) { s.Key(keys::kEsc); }, true,
     false, true, 1},
    {"CannotBeAskedAKeyClosesIt", [](ScriptedTerminal& s) { s.Key(keys::kEnter); }, false, true,
     false, 1},
};

class UnseenResult : public LongOperation, public ::testing::WithParamInterface<UnseenCase> {};

TEST_P(UnseenResult, StaysUntilAKeyTypedOnceTheTerminalShowsIt) {
    const UnseenCase& c = GetParam();
    Lasting();
    h.terminal.canBeAsked = c.canBeAsked;
    // The pause keeps the keys back from the sort's box, which takes and drops them, until the
    // program waits at its message.
    h.script().Wait(1);
    c.keys(h.script());
    EXPECT_EQ(h.RunUntilDry([&] { SortRecords(h.p, 1); }), !c.closes);
    if (!c.closes) {
        EXPECT_EQ(Trim(h.Cells(10, 27, 53)), "Records Sorted");
        EXPECT_EQ(Trim(h.Cells(c.escNote ? 14 : 12, 27, 53)), "Press any key to continue");
        EXPECT_EQ(Trim(h.Cells(12, 27, 53)),
                  c.escNote ? "The sort was done before" : "Press any key to continue");
    }
    EXPECT_TRUE(h.script().Empty());
    EXPECT_EQ(h.terminal.questions, c.questions);
    EXPECT_NE(ReadBytes("C"), before);
}

INSTANTIATE_TEST_SUITE_P(Sort, UnseenResult, ::testing::ValuesIn(kUnseenCases), ByCaseName());

TEST_F(LongOperation, AResultWithoutItsBoxAsksTheTerminalNothing) {
    // Too short for a box: the key typed ahead closes the message at once, as it always did.
    h.script().Key(keys::kEnter);
    EXPECT_FALSE(h.RunUntilDry([&] { SortRecords(h.p, 1); }));
    EXPECT_EQ(h.terminal.questions, 0);
    // And the terminal's answer, should one come anywhere, is no key.
    h.script().Answer().Key("x");
    EXPECT_EQ(WaitKeyChar(h.p), "x");
}

// What the box showed at each present of a sort, with the clock's time.
struct Frame {
    double at;
    std::string stage, bar, hint;  // rows 12 to 14 inside the box
};

// A collection large enough that the ordering is merged in passes and told many times.
class LargeSort : public ::testing::Test {
  protected:
    static constexpr int kMany = 50000;
    void SetUp() override {
        std::vector<CollectionRecord> records;
        for (int i = 0; i < kMany; ++i) {
            const int n = static_cast<int>((static_cast<long long>(i) * 7919) % kMany);
            records.push_back(MakeRecord("Title " + std::to_string(100000 + n), n % 30000));
        }
        WriteCollection("C", records);
        h.p.collectionName = "C";
        h.machine.files.OpenRandom("C", 1, kRecordLength);
        before = ReadBytes("C");
        h.terminal.onPresent = [this](const Screen& screen) {
            if (screen.RowText(10).find("Sorting Records") == std::string::npos) return;
            frames.push_back({h.clock.Peek(), Trim(h.Cells(12, 26, 54)), h.Cells(13, 28, 52),
                              Trim(h.Cells(14, 26, 54))});
            if (onFrame) onFrame(frames.back());
        };
    }
    std::vector<std::string> Stages() const {
        std::vector<std::string> names;
        for (const Frame& f : frames) {
            const std::string name = f.stage.substr(0, f.stage.find(' '));
            if (names.empty() || names.back() != name) names.push_back(name);
        }
        return names;
    }
    Harness h;
    std::vector<std::uint8_t> before;
    std::vector<Frame> frames;
    std::function<void(const Frame&)> onFrame;
};

TEST_F(LargeSort, TheBoxMovesAtLeastEveryQuarterSecondThroughTheOrderingAndTheSave) {
    h.clock.TickEveryRead(0.05);
    EXPECT_TRUE(h.RunUntilDry([&] { SortRecords(h.p, 1); }));  // waits on "Records Sorted"
    ASSERT_FALSE(frames.empty()) << "the progress box never showed";
    EXPECT_EQ(Stages(), (std::vector<std::string>{"Ordering", "Writing", "Syncing", "Saving"}));
    // From the first drawing to the last, something in the box changes at least every quarter
    // second, and the figure never goes back.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        EXPECT_LE(f.bar.substr(f.bar.size() - 4), "100%");
        if (f.stage == frames[i - 1].stage && f.bar == frames[i - 1].bar) {
            std::size_t first = i - 1;
            while (first > 0 && frames[first - 1].stage == f.stage &&
                   frames[first - 1].bar == f.bar)
                --first;
            EXPECT_LE(f.at - frames[first].at, 0.25 + 1e-9)
                << "the box stood still at \"" << f.stage << "\" from " << frames[first].at;
        }
    }
    for (const Frame& f : frames) {
        if (f.stage == "Saving") {
            EXPECT_EQ(f.hint, "The change is being kept");
        } else {
            EXPECT_EQ(f.hint, "Press ESC to stop") << f.stage;
        }
    }
    EXPECT_EQ(frames.back().stage, "Saving");
    EXPECT_EQ(frames.back().bar, Times(20, "█") + " 100%");
    EXPECT_EQ(h.Cells(10, 34, 47), "Records Sorted");
    EXPECT_NE(ReadBytes("C"), before);
    EXPECT_EQ(ReadBytes("C.BAK"), before);
}

TEST_F(LargeSort, EscWhileTheFileIsMadeDurableStillStopsIt) {
    h.clock.TickEveryRead(0.05);
    bool typed = false;
    onFrame = [&](const Frame& f) {
        if (f.stage.starts_with("Syncing") && !typed) h.script().Key(keys::kEsc);
        typed = typed || f.stage.starts_with("Syncing");
    };
    EXPECT_TRUE(h.RunUntilDry([&] { SortRecords(h.p, 1); }));
    EXPECT_EQ(Trim(h.Cells(10, 26, 54)), "Sort Cancelled");
    EXPECT_EQ(ReadBytes("C"), before);
    EXPECT_EQ(Names(), (std::vector<std::string>{"C"}));
}

// On a slow link the user sees the box late and their Esc comes after the sort is done: the
// result is not closed unseen, and the message says why the sort did not stop.
TEST_F(LargeSort, AnEscThatComesAfterTheSortSaysItWasDoneFirst) {
    struct Case {
        const char* label;
        bool duringSave;  // the Esc comes while the change is kept, else once the message shows
    };
    for (const Case c : {Case{"at the message", false}, Case{"while saving", true}}) {
        SCOPED_TRACE(c.label);
        WriteBytes("C", before);
        std::filesystem::remove("C.BAK");
        h.machine.files.CloseAll();
        h.machine.files.OpenRandom("C", 1, kRecordLength);
        frames.clear();
        h.clock.TickEveryRead(0.05);
        bool typed = false;
        if (c.duringSave) {
            onFrame = [&](const Frame& f) {
                if (f.stage == "Saving" && !typed) h.script().Key(keys::kEsc);
                typed = typed || f.stage == "Saving";
            };
        } else {
            onFrame = {};
            h.script().Wait(60).Key(keys::kEsc);  // comes once the program waits for a key
        }
        EXPECT_TRUE(h.RunUntilDry([&] { SortRecords(h.p, 1); }));
        EXPECT_EQ(h.Cells(9, 26, 54), "╔" + Times(27, "═") + "╗");
        EXPECT_EQ(Trim(h.Cells(10, 27, 53)), "Records Sorted");
        EXPECT_EQ(Trim(h.Cells(12, 27, 53)), "The sort was done before");
        EXPECT_EQ(Trim(h.Cells(13, 27, 53)), "the Esc arrived.");
        EXPECT_EQ(Trim(h.Cells(14, 27, 53)), "Press any key to continue");
        EXPECT_EQ(h.Cells(15, 26, 54), "╚" + Times(27, "═") + "╝");
        EXPECT_EQ(ReadBytes("C.BAK"), before);  // sorted, the old version the backup
        EXPECT_NE(ReadBytes("C"), before);
    }
}

TEST_F(LongOperation, DeleteThatLastsStillDeletesTheRecordTyped) {
    Watch("Deleting Record");
    Lasting();
    h.script().Key(keys::kEnter).Type("5").Key(keys::kEnter);
    EXPECT_TRUE(h.RunUntilDry([&] { DeleteRecords(h.p); }));
    EXPECT_FALSE(seen.rows.empty());
    EXPECT_EQ(Trim(h.Cells(6, 7, 30)), "Record #5 Deleted");
    std::vector<std::uint8_t> expected = before;
    expected.erase(expected.begin() + 4 * kRecordLength, expected.begin() + 5 * kRecordLength);
    EXPECT_EQ(ReadBytes("C"), expected);
}

TEST_F(LongOperation, TheDeleteMessageAfterItsBoxStaysUntilAKeyTypedOnceItShows) {
    for (const bool keyAfter : {false, true}) {
        SCOPED_TRACE(keyAfter ? "a key after the answer" : "a key before the answer");
        WriteBytes("C", before);
        h.machine.files.CloseAll();
        h.machine.files.OpenRandom("C", 1, kRecordLength);
        h.terminal.questions = 0;
        Lasting();
        h.script().Key(keys::kEnter).Type("5").Key(keys::kEnter).Wait(1).Key(keys::kEnter).Answer();
        if (keyAfter) h.script().Key("x");
        EXPECT_TRUE(h.RunUntilDry([&] { DeleteRecords(h.p); }));  // at the message or the menu
        EXPECT_EQ(Trim(h.Cells(6, 7, 30)) == "Record #5 Deleted", !keyAfter);
        EXPECT_EQ(h.terminal.questions, 1);
    }
}

TEST_F(LongOperation, PrintThatLastsSendsTheWholeListing) {
    Watch("Printing Records");
    Lasting();
    h.script().Key(keys::kEnter).Key("x");
    h.RunUntilDry([&] { PrintRecords(h.p); });
    EXPECT_FALSE(seen.rows.empty());
    const std::vector<std::uint8_t> listing = ReadBytes(h.dir.path() / "printer.out");
    const std::string text(listing.begin(), listing.end());
    EXPECT_NE(text.find("Record #" + IntegerText(kRecords)), std::string::npos);
}

}  // namespace
}  // namespace tally::test

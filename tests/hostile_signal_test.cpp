// SPDX-License-Identifier: MIT
// Terminating signals: wherever SIGTERM or SIGHUP ends the program, the terminal is restored and
// the collection left whole, holding what was written before the signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine/key_codes.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

namespace fs = std::filesystem;

using test::PrintTo;  // cases print as their names

struct SignalCase {
    const char* label;
    std::vector<std::string> keys;  // from the credits to where the signal arrives
    std::vector<int> kept;          // the records of the file afterwards, by their old numbers
    std::string alphaRenamed;       // Alpha's name once a change was written, else ""
    std::string entered;            // the name of a record entered before the signal, else ""
};

class Signal : public ::testing::TestWithParam<SignalCase> {};

// The whole program from its start-up, ended by SIGTERM where the keys run out.
TEST_P(Signal, LeavesTheTerminalRestoredAndTheCollectionWhole) {
    const SignalCase& c = GetParam();
    Harness h;
    h.terminal.endSignal = SIGTERM;
    const std::vector<CollectionRecord> records = {
        MakeRecord("Zed", 1, 3), MakeRecord("Alpha", 2, 1), MakeRecord("Mid", 3, 2)};
    WriteCollection("C", records);
    h.script().Keys(c.keys);
    EXPECT_EQ(h.RunProgram(), 128 + SIGTERM);
    EXPECT_GE(h.terminal.restores, 1);

    std::vector<CollectionRecord> expected;
    for (int n : c.kept) {
        expected.push_back(records[static_cast<std::size_t>(n - 1)]);
        if (n == 2 && !c.alphaRenamed.empty()) SetFieldText(expected.back(), 1, c.alphaRenamed);
    }
    if (!c.entered.empty()) {
        CollectionRecord entered;
        SetFieldText(entered, 1, c.entered);
        expected.push_back(entered);
    }
    EXPECT_EQ(fs::file_size("C") % kRecordLength, 0u);
    EXPECT_EQ(ReadCollection("C"), expected);
    EXPECT_FALSE(fs::exists("$$$temp.000"));
}

const std::string kEnter = keys::kEnter;
const std::string kDown = keys::kDown;
// Past the credits, Edit Collection with the collection named.
const std::vector<std::string> kEdit = {"x", kEnter, "c", kEnter};

std::vector<std::string> Then(std::vector<std::string> keys, const std::vector<std::string>& more) {
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}
std::vector<std::string> Enters(int n) {
    return std::vector<std::string>(static_cast<std::size_t>(n), kEnter);
}

INSTANTIATE_TEST_SUITE_P(
    Where, Signal,
    ::testing::Values(
        SignalCase{"InTheEditCollectionMenu", kEdit, {1, 2, 3}, "", ""},
        SignalCase{"WhileEnteringARecord", Then(kEdit, {kEnter, "Half"}), {1, 2, 3}, "", ""},
        SignalCase{"InTheFormAfterOneRecordWasEntered",
                   Then(Then(kEdit, {kEnter, "New"}), Then(Enters(10), {"Hal"})),
                   {1, 2, 3},
                   "",
                   "New"},
        SignalCase{"WhileChangingTheLastField",
                   Then({"x", kDown, kDown, kEnter, "c", kEnter, kDown, kEnter, "2", kEnter, "X"},
                        Then(Enters(9), {"9"})),
                   {1, 2, 3},
                   "",
                   ""},
        SignalCase{"AtTheChangeConfirmation",
                   Then({"x", kDown, kDown, kEnter, "c", kEnter, kDown, kEnter, "2", kEnter, "X"},
                        Enters(10)),
                   {1, 2, 3},
                   "AlphaX",
                   ""},
        SignalCase{"AtTheDeleteNumber",
                   Then(kEdit, {kDown, kDown, kEnter, kEnter, "2"}),
                   {1, 2, 3},
                   "",
                   ""},
        SignalCase{"AtTheDeleteConfirmation",
                   Then(kEdit, {kDown, kDown, kEnter, kEnter, "2", kEnter}),
                   {1, 3},
                   "",
                   ""},
        SignalCase{
            "AtTheSortMessage", {"x", kDown, kEnter, "c", kEnter, kEnter}, {2, 3, 1}, "", ""}),
    ByCaseName());

}  // namespace
}  // namespace tally::test

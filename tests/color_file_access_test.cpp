// SPDX-License-Identifier: MIT
// A colour file the program may not write, or that is no plain file at all: the start-up reads
// it without asking to write and never waits on it; only Change Colors, which writes it, reports
// the failure, as a failing service.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "kit/console.h"
#include "machine/service_error.h"
#include "support/case_names.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const char* const kFile = "tally24.cfg";
const ColorScheme kDefault{7, 0, 0, 7};
const Bytes kWhiteOverBlue = {15, 0, 1, 0, 0, 0, 3, 0};

struct AccessCase {
    const char* label;
    std::function<void()> make;
    bool bindsRoot;          // false where root may do it anyway (file modes)
    ColorScheme scheme;      // as the start-up takes it
    std::string writeError;  // of Change Colors, "" when the write goes through
};

void PrintTo(const AccessCase& c, std::ostream* os) {
    *os << c.label;
}

class ColorFileAccess : public ::testing::TestWithParam<AccessCase> {
  protected:
    void SetUp() override {
        if (!GetParam().bindsRoot && ::geteuid() == 0)
            GTEST_SKIP() << "file modes do not bind root";
        GetParam().make();
    }
    // Past the credits, then Other and Change Colors.
    ScriptedTerminal& ToChangeColors() {
        return h.script()
            .Key("x")
            .Key(keys::kDown)
            .Key(keys::kDown)
            .Key(keys::kDown)
            .Key(keys::kEnter)
            .Key(keys::kDown)
            .Key(keys::kEnter);
    }
    Harness h;
};

TEST_P(ColorFileAccess, TheProgramStartsWithTheSchemeItCanRead) {
    ToChangeColors();
    EXPECT_EQ(h.RunProgram(), -1);  // the script ran out in Change Colors
    EXPECT_EQ(h.p.colors, GetParam().scheme);
    EXPECT_EQ(h.Cells(10, 30, 50), "║   Change Colors   ║");
}

TEST_P(ColorFileAccess, ChangeColorsReportsAWriteThatFails) {
    ToChangeColors().Key(keys::kDown).Key(keys::kEnter);  // White over Blue
    const AccessCase& c = GetParam();
    if (c.writeError.empty()) {
        EXPECT_EQ(h.RunProgram(), -1);
        EXPECT_EQ(ReadBytes(kFile), kWhiteOverBlue);
        return;
    }
    try {
        h.RunProgram();
        ADD_FAILURE() << "the write went through";
    } catch (const ServiceError& error) {
        EXPECT_EQ(error.what(), c.writeError);
    }
    EXPECT_FALSE(h.machine.files.IsOpen(2));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ColorFileAccess,
    ::testing::Values(AccessCase{"ReadOnly",
                                 [] {
                                     WriteBytes(kFile, {14, 0, 1, 0, 15, 0, 5, 0});
                                     ::chmod(kFile, 0444);
                                 },
                                 false, ColorScheme{14, 1, 15, 5},
                                 "Permission denied: tally24.cfg"},
                      AccessCase{"Unreadable",
                                 [] {
                                     WriteBytes(kFile, {14, 0, 1, 0, 15, 0, 5, 0});
                                     ::chmod(kFile, 0200);
                                 },
                                 false, kDefault, "Permission denied: tally24.cfg"},
                      AccessCase{"ADirectory", [] { fs::create_directory(kFile); }, true, kDefault,
                                 "Path/File access error: tally24.cfg"},
                      AccessCase{"AFifoNobodyWrites", [] { ::mkfifo(kFile, 0644); }, true, kDefault,
                                 "Path/File access error: tally24.cfg"},
                      AccessCase{"ALinkToDevZero", [] { fs::create_symlink("/dev/zero", kFile); },
                                 true, kDefault, "Path/File access error: tally24.cfg"},
                      AccessCase{"Absent", [] {}, true, kDefault, ""},
                      AccessCase{"Empty", [] { WriteBytes(kFile, {}); }, true, kDefault, ""}),
    ByCaseName());

// A first start keeps the default scheme in a new file, as it always has; a directory that
// takes no new file only means the scheme is not kept.
TEST(ColorFileAccess, AFirstStartWritesTheDefaultSchemeWhereItCan) {
    Harness h;
    h.script().Key("x");
    EXPECT_EQ(h.RunProgram(), -1);
    EXPECT_EQ(ReadBytes(kFile), (Bytes{7, 0, 0, 0, 0, 0, 7, 0}));
}

}  // namespace
}  // namespace tally::test

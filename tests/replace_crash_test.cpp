// A kill -9 at each system call of a delete, a delete all, a sort and a restore, one run for
// each: afterwards the collection is the old one or the new one, whole, and no version the user
// could want back is gone. The operation runs in a process of its own under strace, which
// sends the signal when that call is made.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "storage/record.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The exit status of a shell command.
int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveStrace() {
    return Shell("strace -V >/dev/null 2>&1") == 0;
}

// The system calls of the operation, after its marker: each as its name and which call of that
// name it is in the whole run, as strace counts them for when=.
std::vector<std::pair<std::string, int>> CallsOfTheOperation(const std::string& trace) {
    std::ifstream in(trace);
    std::map<std::string, int> seen;
    std::vector<std::pair<std::string, int>> calls;
    bool marked = false;
    for (std::string line; std::getline(in, line);) {
        // "PID  name(arguments) = result"
        const std::size_t start = line.find_first_not_of("0123456789 ");
        const std::size_t open = line.find('(', start);
        if (start == 0 || start == std::string::npos || open == std::string::npos) continue;
        const std::string name = line.substr(start, open - start);
        if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
            continue;
        const int nth = ++seen[name];
        if (name == "getppid")
            marked = true;
        else if (marked && name != "exit_group")
            calls.emplace_back(name, nth);
    }
    return calls;
}

// C.PID.TMP or C.BAK.PID.TMP: a temporary file of the replace.
bool IsTempName(const std::string& name) {
    for (const std::string lead : {"C.", "C.BAK."}) {
        if (name.size() <= lead.size() + 4 || name.rfind(lead, 0) != 0 ||
            name.substr(name.size() - 4) != ".TMP")
            continue;
        const std::string pid = name.substr(lead.size(), name.size() - lead.size() - 4);
        if (pid.find_first_not_of("0123456789") == std::string::npos) return true;
    }
    return false;
}

struct CrashCase {
    const char* label;
    std::string args;  // of the driver
    bool withBackup;   // an older backup lies beside the collection before
};

void PrintTo(const CrashCase& c, std::ostream* os) {
    *os << c.label;
}

class KillAtEveryCall : public ::testing::TestWithParam<CrashCase> {
  protected:
    void SetUp() override {
        if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
        std::vector<CollectionRecord> records;
        for (int i = 0; i < 40; ++i)
            records.push_back(MakeRecord("Title " + std::to_string((i * 17) % 40), i, 1.5f * i));
        WriteCollection("C.v2", records);
        records.resize(25);
        WriteCollection("C.v1", records);
        oldBytes = ReadBytes("C.v2");
        olderBytes = ReadBytes("C.v1");
    }
    // A fresh copy of the collection (and its older backup) in `directory`.
    void Lay(const fs::path& directory) {
        fs::create_directories(directory);
        fs::copy_file("C.v2", directory / "C");
        if (GetParam().withBackup) fs::copy_file("C.v1", directory / "C.BAK");
    }
    std::string Driver(const fs::path& directory, const std::string& strace) {
        // A sanitizer build's leak check cannot run under a tracer.
        return "cd '" + directory.string() +
               "' && ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " + strace +
               " " + TALLY_REPLACE_DRIVER + " " + GetParam().args + " >/dev/null 2>&1";
    }
    TempDir dir;
    Bytes oldBytes, olderBytes;
};

TEST_P(KillAtEveryCall, LeavesTheOldCollectionOrTheNewOneWhole) {
    // A run to the end: the new version, and the calls to kill at.
    Lay("whole");
    ASSERT_EQ(Shell(Driver("whole", "strace -f -qq -o ../trace.txt")), 0);
    const Bytes newBytes = ReadBytes("whole/C");
    ASSERT_NE(newBytes, oldBytes);
    const std::vector<std::pair<std::string, int>> calls = CallsOfTheOperation("trace.txt");
    ASSERT_GT(calls.size(), 5u);

    std::set<std::string> names;
    int killed = 0;
    for (const auto& [name, nth] : calls) {
        const fs::path run = "run-" + name + "-" + std::to_string(nth);
        Lay(run);
        const std::string strace = "strace -f -qq -o /dev/null -e inject=" + name +
                                   ":signal=KILL:when=" + std::to_string(nth);
        const int status = Shell(Driver(run, strace));
        SCOPED_TRACE(name + " #" + std::to_string(nth) + ", status " + std::to_string(status));
        if (status != 0) ++killed;
        const Bytes now = ReadBytes(run / "C");
        const bool old = now == oldBytes, renewed = now == newBytes;
        EXPECT_TRUE(old || renewed)
            << "the collection is neither version (" << now.size() << " bytes)";
        // The previous version stays reachable: in the collection, or as the backup once the
        // new one stands (a restore trades the two in one step).
        const Bytes backup = fs::exists(run / "C.BAK") ? ReadBytes(run / "C.BAK") : Bytes{};
        const Bytes olderOrNone = GetParam().withBackup ? olderBytes : Bytes{};
        if (renewed) {
            EXPECT_EQ(backup, oldBytes);
        } else if (GetParam().args == "restore") {
            EXPECT_EQ(backup, olderBytes);
        } else {
            EXPECT_TRUE(backup == olderOrNone || backup == oldBytes);
        }
        for (const auto& entry : fs::directory_iterator(run))
            names.insert(entry.path().filename().string());
        fs::remove_all(run);
    }
    EXPECT_GT(killed, 5);
    // Only a kill can leave a temporary file of its own behind; nothing else appears.
    for (const std::string& name : names)
        EXPECT_TRUE(name == "C" || name == "C.BAK" || name == "C.LCK" || IsTempName(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Operations, KillAtEveryCall,
                         ::testing::Values(CrashCase{"DeleteOne", "delete 7", true},
                                           CrashCase{"DeleteOneWithoutABackup", "delete 40", false},
                                           CrashCase{"DeleteAll", "deleteall", true},
                                           CrashCase{"SortByName", "sort 1", true},
                                           CrashCase{"Restore", "restore", true}),
                         ByCaseName());

}  // namespace
}  // namespace tally::test

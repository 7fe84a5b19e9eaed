// SPDX-License-Identifier: MIT
// A kill -9 at each system call of a delete, a delete all, a sort, a restore (also where the
// file system cannot swap two names), an import in each mode and into a new name, and an export
// to a file, one run for each: afterwards the file is the old one or the new one, whole, and no
// version the user could want back is gone. The operation runs in a process of its own under
// strace, which sends the signal when that call is made.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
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

// NAME.PID.TMP: a new version an export never put in place (an export takes no lock; the next
// export to that file removes it, not the next lock of the collection).
bool IsTempOf(const std::string& lead, const std::string& name) {
    if (name.size() <= lead.size() + 5 || name.rfind(lead + ".", 0) != 0 ||
        name.substr(name.size() - 4) != ".TMP")
        return false;
    const std::string pid = name.substr(lead.size() + 1, name.size() - lead.size() - 5);
    return pid.find_first_not_of("0123456789") == std::string::npos;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

const std::set<std::string> kFileCalls = {
    "openat",     "open",      "read",      "pread64", "write",      "pwrite64", "fsync",
    "rename",     "renameat",  "link",      "linkat",  "unlink",     "unlinkat", "ftruncate",
    "fchmod",     "fchown",    "flock",     "close",   "newfstatat", "fstat",    "lseek",
    "getdents64", "fdatasync", "renameat2", "statx",   "lstat",      "stat",     "readlink"};

struct CrashCase {
    const char* label;
    std::string args;            // of the driver
    bool withBackup;             // an older backup lies beside the collection before
    bool withCollection = true;  // false: the operation makes a new collection
    std::string inject = "";     // for every run: "renameat2" fails as where no swap is possible
    std::string subject = "C";   // the file the operation writes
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
        oldBytes = GetParam().subject != "C"   ? B("the last export\n")
                   : GetParam().withCollection ? ReadBytes("C.v2")
                                               : Bytes{};
        olderBytes = ReadBytes("C.v1");
    }
    static Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }
    // A fresh copy of the collection (and its older backup, the rows to import, the last
    // export) in `directory`.
    void Lay(const fs::path& directory) {
        fs::create_directories(directory);
        if (GetParam().withCollection) fs::copy_file("C.v2", directory / "C");
        if (GetParam().withBackup) fs::copy_file("C.v1", directory / "C.BAK");
        WriteBytes(directory / "rows.csv", B("record,name\n3,Changed\n,Added\n"));
        if (GetParam().subject != "C") WriteBytes(directory / GetParam().subject, oldBytes);
    }
    std::string Driver(const fs::path& directory, const std::string& strace,
                       const std::string& args) {
        // A sanitizer build's leak check cannot run under a tracer.
        return "cd '" + directory.string() +
               "' && ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " + strace +
               " " + TALLY_REPLACE_DRIVER + " " + args + " >/dev/null 2>&1";
    }
    std::string Injected(const std::string& name) {
        if (GetParam().inject.empty() || GetParam().inject == name) return "";
        return " -e inject=" + GetParam().inject + ":error=EINVAL";
    }
    // The bytes at a name, or nothing when there is no file.
    static std::optional<Bytes> At(const fs::path& path) {
        if (!fs::exists(path)) return std::nullopt;
        return ReadBytes(path);
    }
    void Sweep(bool kill);
    TempDir dir;
    Bytes oldBytes, olderBytes;
};

// Killed at any call, the written file is the old version or the new one, whole, never a part
// or nothing; and once the next program has taken the lock (which tidies what a save left
// half-done), the backup is the version before whichever stands, and nothing else is left.
// With an I/O error at any call instead, the command says whether it failed: a failure leaves
// the old version and its backup as they were, with nothing to tidy.
void KillAtEveryCall::Sweep(bool kill) {
    // AddressSanitizer probes memory by writing to a pipe of its own; an error injected there
    // stops the sanitizer, not the program.
    if (!kill && kAddressSanitizer) GTEST_SKIP() << "the sanitizer's own writes would be struck";
    const CrashCase& c = GetParam();
    // A run to the end: the new version, and the calls to strike at.
    Lay("whole");
    ASSERT_EQ(Shell(Driver("whole", "strace -f -qq -o ../trace.txt" + Injected(""), c.args)), 0);
    const Bytes newBytes = ReadBytes("whole" / fs::path(c.subject));
    ASSERT_NE(newBytes, oldBytes);
    const std::vector<std::pair<std::string, int>> calls = CallsOfTheOperation("trace.txt");
    ASSERT_GT(calls.size(), 5u);
    const std::optional<Bytes> olderOrNone =
        c.withBackup ? std::optional<Bytes>(olderBytes) : std::nullopt;
    const auto isLeftover = [&](const std::string& name) {
        return name.size() > 4 && name.substr(name.size() - 4) == ".TMP";
    };

    std::set<std::string> names;
    int tried = 0, struck = 0, halfDone = 0;
    for (const auto& [name, nth] : calls) {
        // An I/O error only where a file system can give one (brk or futex never do).
        if (!kill && !kFileCalls.count(name)) continue;
        ++tried;
        const fs::path run = "run-" + name + "-" + std::to_string(nth);
        Lay(run);
        const std::string strace = "strace -f -qq -o /dev/null -e inject=" + name +
                                   (kill ? ":signal=KILL" : ":error=EIO") +
                                   ":when=" + std::to_string(nth) + Injected(name);
        const int status = Shell(Driver(run, strace, c.args));
        SCOPED_TRACE(name + " #" + std::to_string(nth) + ", status " + std::to_string(status));
        if (status != 0) ++struck;
        if (kill) {
            EXPECT_TRUE(status == 0 || status == 128 + 9) << "not ended by the kill";
        }
        const std::optional<Bytes> now = At(run / c.subject);
        const bool renewed = now == newBytes;
        const bool old = c.withCollection || c.subject != "C" ? now == oldBytes : !now;
        EXPECT_TRUE(old || renewed) << "the file is neither version ("
                                    << (now ? std::to_string(now->size()) : "no") << " bytes)";
        if (!kill && status == 0) {
            EXPECT_TRUE(renewed) << "a success that changed nothing";
        }
        bool leftovers = false;
        for (const std::string& left : Names(run)) leftovers = leftovers || isLeftover(left);
        if (leftovers) ++halfDone;
        // A failure that says so leaves everything as it was: the backup too.
        if (!kill) {
            EXPECT_LT(status, 128) << "ended by a signal";
        }
        if (!kill && status != 0 && old) {
            EXPECT_EQ(At(run / "C.BAK"), olderOrNone) << "a failed operation changed the backup";
            EXPECT_FALSE(leftovers) << "a failed operation left a temporary file";
        }
        ASSERT_EQ(Shell(Driver(run, "", "tidy")), 0);
        EXPECT_EQ(At(run / c.subject), now) << "the tidy changed the collection";
        // A new version's backup is the one it replaced; else the backup there was stays.
        const std::optional<Bytes> backup = At(run / "C.BAK");
        if (renewed && c.subject == "C" && c.withCollection) {
            EXPECT_EQ(backup, oldBytes);
        } else {
            EXPECT_EQ(backup, olderOrNone);
        }
        for (const std::string& left : Names(run)) names.insert(left);
        fs::remove_all(run);
    }
    EXPECT_GT(struck, kill ? 5 : 0);
    std::printf(
        "[ sweep    ] %s, %s at each call: %zu points, %d ended it, %d left a "
        "temporary file (tidied by the next lock)\n",
        c.label, kill ? "kill -9" : "EIO", calls.size(), struck, halfDone);
    for (const std::string& name : names) {
        EXPECT_TRUE(name == "C" || name == "C.BAK" || name == "rows.csv" || name == c.subject ||
                    (c.subject != "C" && IsTempOf(c.subject, name)))
            << name;
    }
}

TEST_P(KillAtEveryCall, LeavesTheOldCollectionOrTheNewOneWhole) {
    Sweep(true);
}

TEST_P(KillAtEveryCall, AnErrorAtAnyCallFailsAndLeavesEverythingOrSucceeds) {
    Sweep(false);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, KillAtEveryCall,
    ::testing::Values(CrashCase{"DeleteOne", "delete 7", true},
                      CrashCase{"DeleteOneWithoutABackup", "delete 40", false},
                      CrashCase{"DeleteAll", "deleteall", true},
                      CrashCase{"SortByName", "sort 1", true},
                      CrashCase{"Restore", "restore", true},
                      CrashCase{"RestoreWhereNamesCannotBeSwapped", "restore", true, true,
                                "renameat2"},
                      CrashCase{"ImportAppend", "import append rows.csv", true},
                      CrashCase{"ImportReplace", "import replace rows.csv", true},
                      CrashCase{"ImportUpdate", "import update rows.csv", true},
                      CrashCase{"ImportIntoANewName", "import append rows.csv", true, false},
                      CrashCase{"ExportToAFile", "export OUT.csv", true, true, "", "OUT.csv"}),
    ByCaseName());

}  // namespace
}  // namespace tally::test

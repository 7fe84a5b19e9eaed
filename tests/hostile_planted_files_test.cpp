// SPDX-License-Identifier: MIT
// Files planted where the program keeps its own, and names that lead elsewhere: a FIFO where a
// file belongs is refused at once, never waited on; the printer set to the collection prints
// nothing into it; a file that is plainly no collection is not written into; every name of one
// file meets one lock; the lock and what a killed save left are cleared; and in a shared
// directory another user's links are never followed (run as a second user made for the test).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "machine/key_codes.h"
#include "machine/service_error.h"
#include "ops/collection_prompt.h"
#include "ops/print_records.h"
#include "storage/collection_lock.h"
#include "storage/leftover_files.h"
#include "storage/replace_collection.h"
#include "support/case_names.h"
#include "support/cli_run.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// A run that would wait forever ends the test process instead of hanging the suite.
struct Deadline {
    Deadline() { ::alarm(20); }
    ~Deadline() { ::alarm(0); }
};

struct FifoCase {
    const char* label;
    const char* fifo;  // the name made a FIFO
    std::vector<std::string> args;
    const char* says;
};

void PrintTo(const FifoCase& c, std::ostream* os) {
    *os << c.label;
}

class FifoAtAName : public ::testing::TestWithParam<FifoCase> {};

TEST_P(FifoAtAName, IsRefusedAtOnceAndLeftAsItIs) {
    const FifoCase& c = GetParam();
    TempDir dir;
    WriteCollection("C", {MakeRecord("Alpha")});
    WriteCollection("C.BAK", {MakeRecord("Older")});
    WriteText("rows.csv", "name\nBeta\n");
    const std::string before = FileText("C");
    fs::remove(c.fifo);
    ASSERT_EQ(::mkfifo(c.fifo, 0600), 0);
    const Deadline deadline;
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.says));
    EXPECT_TRUE(fs::is_fifo(c.fifo));
    if (std::string(c.fifo) != "C") {
        EXPECT_EQ(FileText("C"), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, FifoAtAName,
    ::testing::Values(
        FifoCase{"CollectionForExport", "C", {"export", "C"}, "Path/File access error: C"},
        FifoCase{"CollectionForCheck", "C", {"check", "C"}, "Path/File access error: C"},
        FifoCase{"CollectionForFind", "C", {"find", "C", "a"}, "Path/File access error: C"},
        FifoCase{"CollectionForPrint",
                 "C",
                 {"print", "C", "--output", "-"},
                 "Path/File access error: C"},
        FifoCase{
            "CollectionForImport", "C", {"import", "C", "rows.csv"}, "Path/File access error: C"},
        FifoCase{
            "LockForImport", "C.LCK", {"import", "C", "rows.csv"}, "Path/File access error: C.LCK"},
        FifoCase{"LockForRestore", "C.LCK", {"restore", "C"}, "Path/File access error: C.LCK"},
        FifoCase{"ExportTarget",
                 "OUT.csv",
                 {"export", "C", "--output", "OUT.csv"},
                 "Path/File access error: OUT.csv"},
        FifoCase{"PrintTarget",
                 "OUT.txt",
                 {"print", "C", "--output", "OUT.txt"},
                 "Path/File access error: OUT.txt"}),
    ByCaseName());

// The full-screen program: a FIFO at the lock's name is refused as the collection is opened.
TEST(FifoAtAName, TheLockOfTheFullScreenProgram) {
    Harness h;
    WriteCollection("C", {MakeRecord("Alpha")});
    ASSERT_EQ(::mkfifo("C.LCK", 0600), 0);
    h.p.collectionName = "C";
    h.script().Key(keys::kEnter);
    const Deadline deadline;
    EXPECT_THAT([&] { h.RunUntilDry([&] { PromptCollectionName(h.p, true); }); },
                ::testing::ThrowsMessage<ServiceError>(HasSubstr("C.LCK")));
}

// The files kept beside the collection are refused as the collection is: a listing appended to
// the backup would be restored one day as records. Whether TALLYBOOK_PRINTER or --output names
// them, and whether they are there yet or not.
TEST(PrinterSetToACompanion, PrintsNothingIntoIt) {
    const struct {
        const char* name;
        const char* says;
    } companions[] = {
        {"C.BAK", "the collection's backup"},
        {"./C.BAK", "the collection's backup"},
        {"C.LCK", "the collection's lock"},
        {"C.4242.TMP", "a file a save of the collection is writing"},
    };
    for (const auto& c : companions) {
        for (const bool viaOutput : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (viaOutput ? " --output" : " TALLYBOOK_PRINTER"));
            TempDir dir;
            WriteCollection("C", {MakeRecord("Alpha")});
            WriteCollection("C.BAK", {MakeRecord("Older")});
            WriteCollection("C.4242.TMP", {MakeRecord("Half written")});
            const std::string backup = FileText("C.BAK");
            CliRun run;
            if (viaOutput) {
                run = RunCli({"print", "C", "--output", c.name});
            } else {
                ::setenv("TALLYBOOK_PRINTER", c.name, 1);
                run = RunCli({"print", "C"});
                ::unsetenv("TALLYBOOK_PRINTER");
            }
            EXPECT_EQ(run.status, 1);
            EXPECT_THAT(run.err, HasSubstr(c.says));
            EXPECT_EQ(FileText("C.BAK"), backup);
            EXPECT_EQ(Names(), (std::vector<std::string>{"C", "C.4242.TMP", "C.BAK"}));
        }
    }
    // Nor is the backup an export's output.
    TempDir dir;
    WriteCollection("C", {MakeRecord("Alpha")});
    WriteCollection("C.BAK", {MakeRecord("Older")});
    const CliRun run = RunCli({"export", "C", "--output", "C.BAK"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tallybook export: C.BAK is the collection's backup\n");
    EXPECT_EQ(ReadCollection("C.BAK"), std::vector<CollectionRecord>{MakeRecord("Older")});
}

TEST(PrinterSetToACompanion, PrintRecordsShowsThePrinterFault) {
    Harness h;
    WriteCollection("C", {MakeRecord("Alpha"), MakeRecord("Beta")});
    WriteCollection("C.BAK", {MakeRecord("Older")});
    const std::string before = FileText("C.BAK");
    h.machine.printer.SetDestination((h.dir.path() / "C.BAK").string());
    h.p.collectionName = "C";
    h.script().Key(keys::kEnter).Key(keys::kEsc);
    EXPECT_FALSE(h.RunUntilDry([&] { PrintRecords(h.p); }));
    EXPECT_EQ(h.Cells(9, 32, 44), "Printer Fault");
    EXPECT_EQ(FileText("C.BAK"), before);
}

// TALLYBOOK_PRINTER naming the collection (by any spelling) would append the listing to it.
TEST(PrinterSetToTheCollection, PrintsNothingIntoIt) {
    for (const std::string setting : {"C", "./C", "LINK"}) {
        SCOPED_TRACE(setting);
        TempDir dir;
        WriteCollection("C", {MakeRecord("Alpha"), MakeRecord("Beta")});
        fs::create_symlink("C", "LINK");
        const std::string before = FileText("C");
        ::setenv("TALLYBOOK_PRINTER", setting.c_str(), 1);
        const CliRun run = RunCli({"print", "C"});
        ::unsetenv("TALLYBOOK_PRINTER");
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.err, HasSubstr("the printer is set to the collection itself"));
        EXPECT_EQ(FileText("C"), before);
    }
}

TEST(PrinterSetToTheCollection, PrintRecordsShowsThePrinterFault) {
    Harness h;
    WriteCollection("C", {MakeRecord("Alpha"), MakeRecord("Beta")});
    const std::string before = FileText("C");
    h.machine.printer.SetDestination((h.dir.path() / "C").string());
    h.p.collectionName = "C";
    h.script().Key(keys::kEnter).Key(keys::kEsc);
    EXPECT_FALSE(h.RunUntilDry([&] { PrintRecords(h.p); }));
    EXPECT_EQ(h.Cells(9, 32, 44), "Printer Fault");
    EXPECT_EQ(h.Cells(10, 32, 47), "Nothing printed.");
    EXPECT_EQ(FileText("C"), before);
}

// A text file named as the collection is not read as records and written into.
TEST(NotACollection, ImportAndRestoreRefuseItUnlessForced) {
    const std::string text(9700, 'x');
    const struct {
        const char* label;
        std::string bytes;
        const char* why;
    } targets[] = {
        {"LengthOfNoWholeRecords", text, "its 9700 bytes are not a whole number of 117-byte"},
        {"LineEndsInItsTexts", std::string(117 * 2, 'a').replace(10, 1, "\n"),
         "record 1 holds a line end"},
    };
    for (const auto& t : targets) {
        for (const std::string command : {"import", "restore"}) {
            SCOPED_TRACE(std::string(t.label) + " " + command);
            TempDir dir;
            WriteText("NOTES", t.bytes);
            WriteCollection("NOTES.BAK", {MakeRecord("Kept")});
            WriteText("rows.csv", "name\nBeta\n");
            const std::vector<std::string> args =
                command == "import" ? std::vector<std::string>{"import", "NOTES", "rows.csv"}
                                    : std::vector<std::string>{"restore", "NOTES"};
            const CliRun refused = RunCli(args);
            EXPECT_EQ(refused.status, 1);
            EXPECT_THAT(refused.err, HasSubstr("NOTES does not look like a collection: "));
            EXPECT_THAT(refused.err, HasSubstr(t.why));
            EXPECT_THAT(refused.err, HasSubstr("--force"));
            EXPECT_EQ(FileText("NOTES"), t.bytes);
            std::vector<std::string> forced = args;
            forced.push_back("--force");
            EXPECT_EQ(RunCli(forced).status, 0);
            EXPECT_NE(FileText("NOTES"), t.bytes);
        }
    }
}

// Forced into a file with a partial record at its end, an append keeps those bytes after the
// new records and says so.
TEST(NotACollection, AForcedAppendKeepsAPartialRecord) {
    TempDir dir;
    WriteCollection("C", {MakeRecord("Alpha")});
    std::string bytes = FileText("C") + "partial";
    WriteText("C", bytes);
    WriteText("rows.csv", "name\nBeta\n");
    const CliRun run = RunCli({"import", "C", "rows.csv", "--force"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("the 7 bytes of a partial record are kept"));
    const std::string after = FileText("C");
    ASSERT_EQ(after.size(), 2u * 117 + 7);
    EXPECT_EQ(after.substr(0, 117), bytes.substr(0, 117));
    EXPECT_EQ(after.substr(2 * 117), "partial");
    EXPECT_EQ(FileText("C.BAK"), bytes);
}

std::string BusyFor(const std::string& path) {
    try {
        CollectionLock::Acquire(path);
    } catch (const CollectionBusy& busy) {
        return busy.what();
    }
    return "";
}

// A hard link is another name with a lock file of its own; the file itself carries the lock
// too, before and after the holder puts a new version in place.
TEST(OneLock, EveryHardLinkMeetsIt) {
    TempDir dir;
    WriteCollection("LIB", {MakeRecord("Alpha")});
    fs::create_hard_link("LIB", "HARD");
    CollectionLock held = CollectionLock::Acquire("LIB");
    EXPECT_EQ(BusyFor("HARD"), "Open in another Tallybook under another name: HARD");
    ReplaceCollection("LIB", [](int fd) { ::ftruncate(fd, 117); });
    held.Follow("LIB");
    fs::create_hard_link("LIB", "HARD2");
    EXPECT_EQ(BusyFor("HARD2"), "Open in another Tallybook under another name: HARD2");
    // The one it replaced is the backup now, and another name of it may not change it either.
    EXPECT_EQ(BusyFor("HARD"), "Open in another Tallybook under another name: HARD");
}

// The lock file goes with the holder that lets it go, and a refused import into a new name
// leaves nothing at all.
TEST(OneLock, TheLockFileGoesWithItsHolder) {
    TempDir dir;
    WriteCollection("C", {MakeRecord("Alpha")});
    {
        const CollectionLock held = CollectionLock::Acquire("C");
        EXPECT_TRUE(fs::exists("C.LCK"));
    }
    EXPECT_FALSE(fs::exists("C.LCK"));
    WriteText("bad.csv", "name,colour\nx,y\n");
    EXPECT_EQ(RunCli({"import", "NEW", "bad.csv"}).status, 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"C", "bad.csv"}));
    // A first import makes no backup of nothing.
    WriteText("rows.csv", "name\nBeta\n");
    EXPECT_EQ(RunCli({"import", "NEW", "rows.csv"}).status, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"C", "NEW", "bad.csv", "rows.csv"}));
}

// What a killed save left is tidied the next time the lock is taken, and check reports it
// before that.
TEST(Leftovers, AreReportedThenTidiedUnderTheLock) {
    TempDir dir;
    WriteCollection("C", {MakeRecord("Now")});
    WriteCollection("C.BAK", {MakeRecord("Older")});
    WriteCollection("C.4242.TMP", {MakeRecord("Half written")});
    WriteCollection("C.4243.BAK.TMP", {MakeRecord("Previous")});  // its save had placed C
    WriteCollection("C.4244-1.BAK.TMP", {MakeRecord("Now")});     // its save never got there
    WriteCollection("D.4245.TMP", {MakeRecord("Another collection's")});
    const CliRun check = RunCli({"check", "C"});
    EXPECT_THAT(check.out, HasSubstr("C.4242.TMP: left by a save that never ended"));
    EXPECT_THAT(check.out, HasSubstr("C.4243.BAK.TMP: left by a save that never ended"));
    EXPECT_EQ(check.status, 1);
    { const CollectionLock held = CollectionLock::Acquire("C"); }
    EXPECT_EQ(Names(), (std::vector<std::string>{"C", "C.BAK", "D.4245.TMP"}));
    EXPECT_EQ(ReadCollection("C.BAK"), std::vector<CollectionRecord>{MakeRecord("Previous")});
    EXPECT_EQ(ReadCollection("C"), std::vector<CollectionRecord>{MakeRecord("Now")});
}

// An export takes no lock: what a killed export left goes with the next export to that file
// once its writer is gone, and one of a writer still at work is left to it.
TEST(Leftovers, AnExportsGoWithTheNextExportOnceTheirWriterIsGone) {
    TempDir dir;
    WriteCollection("C", {MakeRecord("Alpha")});
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = "OUT.csv." + std::to_string(gone) + ".TMP";
    const std::string alive = "OUT.csv." + std::to_string(::getpid()) + ".TMP";
    WriteText(dead, "half an export");
    WriteText(alive, "an export under way");
    ASSERT_EQ(RunCli({"export", "C", "--output", "OUT.csv"}).status, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"C", "OUT.csv", alive}));
    EXPECT_THAT(FileText("OUT.csv"), HasSubstr("Alpha"));
}

// A shared directory (sticky, writable by all, as /tmp) in which a second user, made for the
// test as a bare uid, plants files for the user who runs the command.
class SharedDirectory : public ::testing::Test {
  protected:
    static constexpr uid_t kOther = 54321;
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "acting as a second user needs root";
        ASSERT_EQ(::chmod(".", 0755), 0);  // the other user must reach the shared directory
        fs::create_directory("shared");
        ASSERT_EQ(::chmod("shared", 01777), 0);
        fs::create_directory("home");
        WriteCollection("home/victim.dat", {MakeRecord("Victim's own")});
        ASSERT_EQ(::chmod("home/victim.dat", 0600), 0);
        victim_ = FileText("home/victim.dat");
    }
    // Runs `plant` in a child process as the other user.
    static void AsOther(const std::function<void()>& plant) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(kOther) != 0 || ::setuid(kOther) != 0) ::_exit(2);
            plant();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TempDir dir_;
    std::string victim_;
};

TEST_F(SharedDirectory, AnotherUsersLinkIsNeverFollowed) {
    const std::string target = (fs::current_path() / "home/victim.dat").string();
    AsOther([&] {
        if (::symlink(target.c_str(), "shared/C.DAT") != 0) ::_exit(3);
        WriteCollection("shared/C.DAT.BAK", {MakeRecord("Attacker's")});
    });
    const std::string planted = FileText("shared/C.DAT.BAK");
    WriteText("rows.csv", "name\nBeta\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"restore", "shared/C.DAT"},
          std::vector<std::string>{"import", "shared/C.DAT", "rows.csv", "--replace"},
          std::vector<std::string>{"export", "C", "--output", "shared/C.DAT"}}) {
        SCOPED_TRACE(args[0]);
        WriteCollection("C", {MakeRecord("Mine")});
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.err, HasSubstr("is another user's link in a shared directory"));
        EXPECT_EQ(FileText("home/victim.dat"), victim_);
        EXPECT_EQ(FileText("shared/C.DAT.BAK"), planted);
        EXPECT_TRUE(fs::is_symlink("shared/C.DAT"));
        EXPECT_EQ(Names("shared"), (std::vector<std::string>{"C.DAT", "C.DAT.BAK"}));
        EXPECT_EQ(Names("home"), std::vector<std::string>{"victim.dat"});
    }
}

// Reading through another user's link would copy a file of the user's choosing (here a private
// one) into an output the other user may read: every reader refuses it as the writers do.
TEST_F(SharedDirectory, EveryReaderRefusesAnotherUsersLink) {
    const std::string target = (fs::current_path() / "home/victim.dat").string();
    AsOther([&] {
        if (::symlink(target.c_str(), "shared/C.DAT") != 0) ::_exit(3);
    });
    WriteText("list.dat", "<datafile/>");
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"export", "shared/C.DAT", "--output", "out.csv"},
             std::vector<std::string>{"export", "shared/C.DAT", "-f", "html"},
             std::vector<std::string>{"find", "shared/C.DAT", "Victim"},
             std::vector<std::string>{"print", "shared/C.DAT", "--output", "-"},
             std::vector<std::string>{"stats", "shared/C.DAT"},
             std::vector<std::string>{"check", "shared/C.DAT"},
             std::vector<std::string>{"compare", "shared/C.DAT", "list.dat"},
         }) {
        SCOPED_TRACE(args[0] + " " + args.back());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.err, HasSubstr("Refused: shared/C.DAT is another user's link in a "
                                       "shared directory: shared/C.DAT"));
        EXPECT_THAT(run.out, Not(HasSubstr("Victim")));
        EXPECT_FALSE(fs::exists("out.csv"));
    }
}

// print --output, like export --output, neither writes through another user's link nor waits
// on another user's FIFO.
TEST_F(SharedDirectory, PrintsOutputIsNeverAnotherUsersLinkOrFifo) {
    const std::string target = (fs::current_path() / "home/victim.dat").string();
    AsOther([&] {
        if (::symlink(target.c_str(), "shared/out.txt") != 0) ::_exit(3);
        if (::mkfifo("shared/pipe.txt", 0666) != 0) ::_exit(4);
    });
    WriteCollection("C", {MakeRecord("Mine")});
    const Deadline deadline;
    const CliRun link = RunCli({"print", "C", "--output", "shared/out.txt"});
    EXPECT_EQ(link.status, 1);
    EXPECT_THAT(link.err, HasSubstr("is another user's link in a shared directory"));
    const CliRun fifo = RunCli({"print", "C", "--output", "shared/pipe.txt"});
    EXPECT_EQ(fifo.status, 1);
    EXPECT_THAT(fifo.err, HasSubstr("Path/File access error: shared/pipe.txt"));
    EXPECT_EQ(FileText("home/victim.dat"), victim_);
    EXPECT_EQ(Names("shared"), (std::vector<std::string>{"out.txt", "pipe.txt"}));
}

// Another user's FIFO or link where the backup goes stops every import and restore; the message
// says what it is, whose, and how it is cleared, and nothing changes.
TEST_F(SharedDirectory, AnotherUsersThingWhereTheBackupGoesIsExplained) {
    WriteCollection("shared/C.DAT", {MakeRecord("Mine")});
    WriteCollection("shared/D.DAT", {MakeRecord("Mine")});
    const std::string target = (fs::current_path() / "home/victim.dat").string();
    AsOther([&] {
        if (::mkfifo("shared/C.DAT.BAK", 0666) != 0) ::_exit(3);
        if (::symlink(target.c_str(), "shared/D.DAT.BAK") != 0) ::_exit(4);
    });
    WriteText("rows.csv", "name\nBeta\n");
    const std::string before = FileText("shared/C.DAT");
    const Deadline deadline;
    const struct {
        const char* name;
        const char* kind;
    } planted[] = {{"shared/C.DAT", "a FIFO (a named pipe)"}, {"shared/D.DAT", "a symbolic link"}};
    for (const auto& p : planted) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"import", p.name, "rows.csv", "--append"},
              std::vector<std::string>{"restore", p.name}}) {
            SCOPED_TRACE(args[0] + " " + p.name);
            const CliRun run = RunCli(args);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, "tallybook " + args[0] + ": Refused: " + p.name +
                                   ".BAK, where the backup goes, is " + p.kind +
                                   " of user 54321, not a backup Tallybook made; nothing was "
                                   "changed: only its owner or root can remove it from this "
                                   "shared directory; until then keep the collection in a "
                                   "directory of your own\n");
            EXPECT_EQ(FileText(p.name), before);
        }
    }
    EXPECT_TRUE(fs::is_fifo("shared/C.DAT.BAK"));
    EXPECT_EQ(FileText("home/victim.dat"), victim_);
    EXPECT_EQ(Names("shared"),
              (std::vector<std::string>{"C.DAT", "C.DAT.BAK", "D.DAT", "D.DAT.BAK"}));
}

// The user's own link there is followed, as the kernel would, and the backup and the lock go
// beside the file it leads to, not into the shared directory.
TEST_F(SharedDirectory, TheUsersOwnLinkLeadsHomeAndSoDoItsFiles) {
    const std::string target = (fs::current_path() / "home/victim.dat").string();
    ASSERT_EQ(::symlink(target.c_str(), "shared/MINE"), 0);
    WriteText("rows.csv", "name\nBeta\n");
    const CliRun run = RunCli({"import", "shared/MINE", "rows.csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Names("shared"), std::vector<std::string>{"MINE"});
    EXPECT_EQ(Names("home"), (std::vector<std::string>{"victim.dat", "victim.dat.BAK"}));
    EXPECT_EQ(FileText("home/victim.dat.BAK"), victim_);
}

}  // namespace
}  // namespace tally::test

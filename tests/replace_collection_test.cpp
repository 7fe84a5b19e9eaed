// SPDX-License-Identifier: MIT
// Putting a new version of a collection in place: the link at its name stays a link, the file
// keeps its mode, the previous version is kept as NAME.BAK beside the file itself and can be put
// back (and that undone), and a failure at any step leaves the collection and its backup as
// they were.
#include "storage/replace_collection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/files.h"
#include "machine/service_error.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::function<void(int)> Writes(const std::string& text) {
    return [text](int fd) { WriteAll(fd, text.data(), text.size(), "new"); };
}

Bytes B(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

unsigned ModeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

struct PlaceCase {
    const char* label;
    std::function<void()> make;  // makes "old" reachable as `name`
    std::string name;
    std::string file;                // the file that holds the records, before and after
    std::vector<std::string> names;  // of the current directory afterwards
};

class ReplacePlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ReplacePlace, TheFileTheNameLeadsToIsReplacedAndTheOldOneKept) {
    const PlaceCase& c = GetParam();
    TempDir dir;
    c.make();
    ReplaceCollection(c.name, Writes("new"));
    EXPECT_EQ(ReadBytes(c.file), B("new"));
    EXPECT_EQ(ReadBytes(c.file + ".BAK"), B("old"));
    EXPECT_EQ(BackupPath(c.name), c.file + ".BAK");
    EXPECT_EQ(Names(), c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Places, ReplacePlace,
    ::testing::Values(
        PlaceCase{"PlainFile", [] { WriteBytes("C", B("old")); }, "C", "C", {"C", "C.BAK"}},
        PlaceCase{"ElsewhereKeepsItsFilesThere",
                  [] {
                      fs::create_directory("SUB");
                      WriteBytes("SUB/C", B("old"));
                  },
                  "SUB/C",
                  "SUB/C",
                  {"SUB"}},
        PlaceCase{"LinkStaysALink",
                  [] {
                      fs::create_directory("DATA");
                      WriteBytes("DATA/games.dat", B("old"));
                      fs::create_symlink("DATA/games.dat", "GAMES");
                  },
                  "GAMES",
                  "DATA/games.dat",
                  {"DATA", "GAMES"}},
        PlaceCase{"ChainOfLinks",
                  [] {
                      WriteBytes("real", B("old"));
                      fs::create_symlink("real", "one");
                      fs::create_symlink("one", "C");
                  },
                  "C",
                  "real",
                  {"C", "one", "real", "real.BAK"}}),
    ByCaseName());

TEST(ReplaceCollection, ALinkAtTheNameStaysALinkToTheSameFile) {
    TempDir dir;
    WriteBytes("games.dat", B("old"));
    fs::create_symlink("games.dat", "GAMES");
    ReplaceCollection("GAMES", Writes("new"));
    EXPECT_TRUE(fs::is_symlink("GAMES"));
    EXPECT_EQ(fs::read_symlink("GAMES"), "games.dat");
}

TEST(ReplaceCollection, TheNewFileKeepsTheOldOnesMode) {
    for (const unsigned mode : {0600u, 0640u, 0444u, 0755u}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        WriteBytes("C", B("old"));
        ::chmod("C", mode);
        ReplaceCollection("C", Writes("new"));
        EXPECT_EQ(ModeOf("C"), mode);
        EXPECT_EQ(ModeOf("C.BAK"), mode);
    }
}

// Only a privileged process may give a file to another user.
TEST(ReplaceCollection, TheNewFileKeepsTheOldOnesOwnerWhereAllowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
    TempDir dir;
    WriteBytes("C", B("old"));
    ASSERT_EQ(::chown("C", 65534, 65534), 0);
    ::chmod("C", 02640);  // a change of owner would clear the set-group-id bit
    ReplaceCollection("C", Writes("new"));
    struct stat info {};
    ::stat("C", &info);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 02640u);
}

TEST(ReplaceCollection, EachReplaceKeepsOnlyThePreviousVersion) {
    TempDir dir;
    WriteBytes("C", B("v1"));
    ReplaceCollection("C", Writes("v2"));
    ReplaceCollection("C", Writes("v3"));
    EXPECT_EQ(ReadBytes("C"), B("v3"));
    EXPECT_EQ(ReadBytes("C.BAK"), B("v2"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"C", "C.BAK"}));
}

// The backup costs nothing where hard links are allowed: it is the previous file itself.
TEST(ReplaceCollection, TheBackupIsThePreviousFileItself) {
    TempDir dir;
    WriteBytes("C", B("old"));
    struct stat before {};
    ::stat("C", &before);
    ReplaceCollection("C", Writes("new"));
    struct stat backup {};
    ::stat("C.BAK", &backup);
    EXPECT_EQ(backup.st_ino, before.st_ino);
    EXPECT_EQ(backup.st_nlink, 1u);
}

// Another name of the old file keeps the old version, as the backup does; the collection's name
// alone leads to the new one.
TEST(ReplaceCollection, AnotherHardLinkKeepsThePreviousVersion) {
    TempDir dir;
    WriteBytes("C", B("old"));
    fs::create_hard_link("C", "ALSO");
    ReplaceCollection("C", Writes("new"));
    EXPECT_EQ(ReadBytes("C"), B("new"));
    EXPECT_EQ(ReadBytes("ALSO"), B("old"));
    EXPECT_EQ(ReadBytes("C.BAK"), B("old"));
}

// A link to a file on another file system: the backup lies beside that file, never beside the
// link, where it would be a copy in a directory the file's owner may not control.
TEST(ReplaceCollection, TheBackupOfALinkedFileOnAnotherFileSystemLiesBesideIt) {
    TempDir dir;
    const fs::path elsewhere = fs::path("/dev/shm") / ("tallybook-" + std::to_string(::getpid()));
    struct stat here {
    }, there{};
    if (::stat(".", &here) != 0 || ::stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    fs::create_directories(elsewhere);
    WriteBytes(elsewhere / "games.dat", B("old"));
    ::chmod((elsewhere / "games.dat").c_str(), 0600);
    fs::create_symlink(elsewhere / "games.dat", "GAMES");
    ReplaceCollection("GAMES", Writes("new"));
    EXPECT_EQ(ReadBytes(elsewhere / "games.dat"), B("new"));
    EXPECT_EQ(ReadBytes(elsewhere / "games.dat.BAK"), B("old"));
    EXPECT_EQ(ModeOf(elsewhere / "games.dat.BAK"), 0600u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"GAMES"}));
    fs::remove_all(elsewhere);
}

TEST(ReplaceCollection, AFailureWhileWritingLeavesEverythingAsItWas) {
    TempDir dir;
    WriteBytes("C", B("v1"));
    ReplaceCollection("C", Writes("v2"));
    EXPECT_THAT(
        [] {
            ReplaceCollection("C", [](int fd) {
                WriteAll(fd, "half", 4, "C");
                throw ServiceError("Disk full: C");
            });
        },
        ::testing::ThrowsMessage<ServiceError>(::testing::StrEq("Disk full: C")));
    EXPECT_EQ(ReadBytes("C"), B("v2"));
    EXPECT_EQ(ReadBytes("C.BAK"), B("v1"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"C", "C.BAK"}));
}

// Nobody may open the new version wider than the old one was, not even for a moment.
TEST(ReplaceCollection, TheNewFileHasTheOldOnesModeFromItsCreation) {
    TempDir dir;
    WriteBytes("C", B("old"));
    ::chmod("C", 0600);
    const mode_t before = ::umask(0);
    unsigned seen = 0;
    ReplaceCollection("C", [&](int fd) {
        struct stat info {};
        ::fstat(fd, &info);
        seen = info.st_mode & 07777;
    });
    ::umask(before);
    EXPECT_EQ(seen, 0600u);
}

// A version of nothing is no backup: the backup there was, perhaps the last copy, stays.
TEST(ReplaceCollection, AnEmptyOrMissingVersionLeavesTheBackupAlone) {
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "empty" : "missing");
        TempDir dir;
        if (empty) WriteBytes("C", {});
        WriteBytes("C.BAK", B("last copy"));
        ReplaceCollection("C", Writes("new"));
        EXPECT_EQ(ReadBytes("C"), B("new"));
        EXPECT_EQ(ReadBytes("C.BAK"), B("last copy"));
        EXPECT_EQ(Names(), (std::vector<std::string>{"C", "C.BAK"}));
    }
}

// Two programs replacing two collections of one directory each write their own file.
TEST(ReplaceCollection, TwoReplacesAtOnceInOneDirectoryNeverMeet) {
    TempDir dir;
    WriteBytes("C", B("c1"));
    WriteBytes("D", B("d1"));
    ReplaceCollection("C", [](int fd) {
        ReplaceCollection("D", Writes("d2"));  // the other one, while this one is being written
        WriteAll(fd, "c2", 2, "C");
    });
    EXPECT_EQ(ReadBytes("C"), B("c2"));
    EXPECT_EQ(ReadBytes("D"), B("d2"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"C", "C.BAK", "D", "D.BAK"}));
}

// A reader takes no lock: whenever it opens the collection, it reads one version whole.
TEST(ReplaceCollection, AReaderSeesOneWholeVersion) {
    TempDir dir;
    WriteBytes("C", B("old records"));
    FileTable reader;
    reader.OpenRandom("C", 1, 1);
    ReplaceCollection("C", Writes("new"));
    std::string seen(11, '?');
    reader.GetRecords(1, 1, 11, seen.data());
    EXPECT_EQ(seen, "old records");  // opened before: the old version, all of it
    FileTable later;
    later.OpenRandom("C", 1, 1);
    EXPECT_EQ(later.FileLength(1), 3);  // opened after: the new one
}

// Whole records, as a backup must hold to be put back.
Bytes Records(char fill, int count = 1) {
    return Bytes(static_cast<std::size_t>(count) * 117, static_cast<std::uint8_t>(fill));
}

std::function<void(int)> WritesBytes(const Bytes& bytes) {
    return [bytes](int fd) { WriteAll(fd, bytes.data(), bytes.size(), "new"); };
}

TEST(RestoreCollection, PutsTheBackupBackAndKeepsTheCurrentVersionAsTheBackup) {
    TempDir dir;
    fs::create_directory("DATA");
    WriteBytes("DATA/games.dat", Records('1'));
    ::chmod("DATA/games.dat", 0600);
    fs::create_symlink("DATA/games.dat", "GAMES");
    ReplaceCollection("GAMES", WritesBytes(Records('2', 2)));
    RestoreCollection("GAMES");
    EXPECT_EQ(ReadBytes("GAMES"), Records('1'));
    EXPECT_EQ(ReadBytes("DATA/games.dat.BAK"), Records('2', 2));
    EXPECT_TRUE(fs::is_symlink("GAMES"));
    EXPECT_EQ(ModeOf("DATA/games.dat"), 0600u);
    RestoreCollection("GAMES");  // the restore undone
    EXPECT_EQ(ReadBytes("GAMES"), Records('2', 2));
    EXPECT_EQ(ReadBytes("DATA/games.dat.BAK"), Records('1'));
    EXPECT_EQ(Names(), (std::vector<std::string>{"DATA", "GAMES"}));
    EXPECT_EQ(Names("DATA"), (std::vector<std::string>{"games.dat", "games.dat.BAK"}));
}

// After the collection was deleted by accident its backup is the last copy: the restore copies
// it into place and keeps it.
TEST(RestoreCollection, WithNoCollectionTheBackupIsCopiedAndStays) {
    TempDir dir;
    WriteBytes("C.BAK", Records('1', 3));
    RestoreCollection("C");
    EXPECT_EQ(ReadBytes("C"), Records('1', 3));
    EXPECT_EQ(ReadBytes("C.BAK"), Records('1', 3));
    struct stat collection {
    }, backup{};
    ::stat("C", &collection);
    ::stat("C.BAK", &backup);
    EXPECT_NE(collection.st_ino, backup.st_ino);  // a change to one never changes the other
}

struct RefusedBackup {
    const char* label;
    std::function<void()> make;
    std::string message;
};

void PrintTo(const RefusedBackup& c, std::ostream* os) {
    *os << c.label;
}

class RestoreRefuses : public ::testing::TestWithParam<RefusedBackup> {};

// A backup this program could not have made is never put back; nothing changes.
TEST_P(RestoreRefuses, ABackupItCouldNotHaveMade) {
    TempDir dir;
    WriteBytes("C", Records('n'));
    GetParam().make();
    EXPECT_THAT([] { RestoreCollection("C"); },
                ::testing::ThrowsMessage<ServiceError>(::testing::StrEq(GetParam().message)));
    EXPECT_EQ(ReadBytes("C"), Records('n'));
}

INSTANTIATE_TEST_SUITE_P(
    Backups, RestoreRefuses,
    ::testing::Values(
        RefusedBackup{"NoBackup", [] {}, "File not found: C.BAK"},
        RefusedBackup{"ABackupThatIsADirectory", [] { fs::create_directory("C.BAK"); },
                      "Path/File access error: C.BAK"},
        // Whatever it points at (a secret of root's) would become the collection.
        RefusedBackup{"ALinkAtTheBackup",
                      [] {
                          WriteBytes("secret", Records('s'));
                          fs::create_symlink("secret", "C.BAK");
                      },
                      "Path/File access error: C.BAK"},
        // Opened to read it, a FIFO would wait for a writer forever.
        RefusedBackup{"AFifoAtTheBackup", [] { ::mkfifo("C.BAK", 0600); },
                      "Path/File access error: C.BAK"},
        RefusedBackup{"APartialRecord",
                      [] {
                          Bytes text = Records('t');
                          text.push_back('x');
                          WriteBytes("C.BAK", text);
                      },
                      "Refused: the backup's 118 bytes are not whole records: C.BAK"}),
    ByCaseName());

TEST(RestoreCollection, ABackupOfAnotherUsersIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    TempDir dir;
    WriteBytes("C", Records('n'));
    WriteBytes("C.BAK", Records('o'));
    ASSERT_EQ(::chown("C.BAK", 65534, 65534), 0);
    EXPECT_THAT([] { RestoreCollection("C"); },
                ::testing::ThrowsMessage<ServiceError>(
                    ::testing::StrEq("Refused: the backup is another user's file: C.BAK")));
    EXPECT_EQ(ReadBytes("C"), Records('n'));
}

}  // namespace
}  // namespace tally::test

// Putting a new version of a collection in place: the link at its name stays a link, the file
// keeps its mode, the previous version is kept as NAME.BAK and can be put back (and that undone),
// and a failure at any step leaves the collection and its backup as they were.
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
    EXPECT_EQ(ReadBytes(c.name + ".BAK"), B("old"));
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
                  {"DATA", "GAMES", "GAMES.BAK"}},
        PlaceCase{"ChainOfLinks",
                  [] {
                      WriteBytes("real", B("old"));
                      fs::create_symlink("real", "one");
                      fs::create_symlink("one", "C");
                  },
                  "C",
                  "real",
                  {"C", "C.BAK", "one", "real"}}),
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

// Across file systems no hard link can be made, and the backup is a copy.
TEST(ReplaceCollection, ABackupOnAnotherFileSystemIsACopy) {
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
    EXPECT_EQ(ReadBytes("GAMES.BAK"), B("old"));
    EXPECT_EQ(ModeOf("GAMES.BAK"), 0600u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"GAMES", "GAMES.BAK"}));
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

TEST(RestoreCollection, PutsTheBackupBackAndKeepsTheCurrentVersionAsTheBackup) {
    TempDir dir;
    fs::create_directory("DATA");
    WriteBytes("DATA/games.dat", B("v1"));
    ::chmod("DATA/games.dat", 0600);
    fs::create_symlink("DATA/games.dat", "GAMES");
    ReplaceCollection("GAMES", Writes("v2"));
    RestoreCollection("GAMES");
    EXPECT_EQ(ReadBytes("GAMES"), B("v1"));
    EXPECT_EQ(ReadBytes("GAMES.BAK"), B("v2"));
    EXPECT_TRUE(fs::is_symlink("GAMES"));
    EXPECT_EQ(ModeOf("DATA/games.dat"), 0600u);
    RestoreCollection("GAMES");  // the restore undone
    EXPECT_EQ(ReadBytes("GAMES"), B("v2"));
    EXPECT_EQ(ReadBytes("GAMES.BAK"), B("v1"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"DATA", "GAMES", "GAMES.BAK"}));
    EXPECT_EQ(Names("DATA"), std::vector<std::string>{"games.dat"});
}

TEST(RestoreCollection, WithoutABackupNothingChanges) {
    const struct {
        const char* label;
        std::function<void()> make;
        std::string message;
    } cases[] = {
        {"NoBackup", [] {}, "File not found: C.BAK"},
        {"ABackupThatIsADirectory", [] { fs::create_directory("C.BAK"); },
         "Path/File access error: C.BAK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        WriteBytes("C", B("now"));
        c.make();
        EXPECT_THAT([] { RestoreCollection("C"); },
                    ::testing::ThrowsMessage<ServiceError>(::testing::StrEq(c.message)));
        EXPECT_EQ(ReadBytes("C"), B("now"));
    }
}

}  // namespace
}  // namespace tally::test

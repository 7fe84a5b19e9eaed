// SPDX-License-Identifier: MIT
// The one-writer lock of a collection: one holder at a time, whatever name leads to the file and
// however often the file is replaced, never left behind by a holder that dies, and a busy
// collection reported in words with the holder's process id.
#include "storage/collection_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "machine/files.h"
#include "storage/replace_collection.h"
#include "support/harness.h"

namespace tally::test {
namespace {

namespace fs = std::filesystem;

// The message another program gets, or "" when it got the lock.
std::string BusyMessageFor(const std::string& path) {
    try {
        CollectionLock::Acquire(path);
    } catch (const CollectionBusy& busy) {
        return busy.what();
    }
    return "";
}

std::string Busy(const std::string& path, long pid) {
    return "Open in another Tallybook (process " + std::to_string(pid) + "): " + path;
}

TEST(CollectionLock, OneHolderAtATimeAndTheNextOneWhenItLetsGo) {
    TempDir dir;
    WriteBytes("C", {});
    std::optional<CollectionLock> first = CollectionLock::Acquire("C");
    try {
        CollectionLock::Acquire("C");
        ADD_FAILURE() << "a second holder";
    } catch (const CollectionBusy& busy) {
        EXPECT_EQ(busy.pid, ::getpid());
        EXPECT_EQ(std::string(busy.what()), Busy("C", ::getpid()));
    }
    // A move hands the lock on; only the last owner lets it go.
    CollectionLock moved = std::move(*first);
    first.reset();
    EXPECT_EQ(BusyMessageFor("C"), Busy("C", ::getpid()));
    { CollectionLock gone = std::move(moved); }
    EXPECT_EQ(BusyMessageFor("C"), "");
}

// Every name of one collection file leads to one lock; the collection's replacement by rename
// leaves it held.
TEST(CollectionLock, HoldsForEveryNameAndAcrossAReplace) {
    TempDir dir;
    fs::create_directory("REAL");
    WriteBytes("REAL/C", {'a'});
    fs::create_symlink("REAL/C", "LINK");
    fs::create_directory_symlink("REAL", "DIRLINK");
    const CollectionLock held = CollectionLock::Acquire("LINK");
    for (const std::string name : {"REAL/C", "LINK", "DIRLINK/C", "./REAL/../REAL/C"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(BusyMessageFor(name), Busy(name, ::getpid()));
    }
    ReplaceCollection("LINK", [](int fd) { WriteAll(fd, "b", 1, "LINK"); });
    EXPECT_EQ(BusyMessageFor("REAL/C"), Busy("REAL/C", ::getpid()));
    EXPECT_EQ(ReadBytes("REAL/C"), std::vector<std::uint8_t>{'b'});
}

// The lock belongs to the process that holds it: another process is refused with the holder's
// id, and the lock goes with a holder killed outright.
TEST(CollectionLock, AnotherProcessIsToldTheHoldersIdAndAKilledHolderBlocksNobody) {
    TempDir dir;
    WriteBytes("C", {});
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const CollectionLock held = CollectionLock::Acquire("C");
        [[maybe_unused]] const ssize_t n = ::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    try {
        CollectionLock::Acquire("C");
        ADD_FAILURE() << "a second holder";
    } catch (const CollectionBusy& busy) {
        EXPECT_EQ(busy.pid, child);
        EXPECT_EQ(std::string(busy.what()), Busy("C", child));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(BusyMessageFor("C"), "");
    ::close(ready[0]);
    ::close(ready[1]);
}

// A link planted under the lock file's name is never followed, and what it points at stays.
TEST(CollectionLock, ALinkUnderTheLockNameIsRefusedAndNotFollowed) {
    TempDir dir;
    WriteBytes("C", {});
    WriteBytes("victim", {'v'});
    fs::create_symlink("victim", "C.LCK");
    EXPECT_THAT([] { CollectionLock::Acquire("C"); },
                ::testing::ThrowsMessage<ServiceError>(::testing::HasSubstr("C.LCK")));
    EXPECT_EQ(ReadBytes("victim"), std::vector<std::uint8_t>{'v'});
}

// Where the directory takes no new file, no file can be put in the collection's place either,
// so the collection's own file carries the lock.
TEST(CollectionLock, InADirectoryThatTakesNoNewFileTheCollectionCarriesIt) {
    if (::geteuid() == 0) GTEST_SKIP() << "file modes do not bind root";
    TempDir dir;
    fs::create_directory("RO");
    WriteBytes("RO/C", {});
    fs::permissions("RO", fs::perms::owner_read | fs::perms::owner_exec);
    {
        const CollectionLock held = CollectionLock::Acquire("RO/C");
        EXPECT_EQ(BusyMessageFor("RO/C"), "Open in another Tallybook: RO/C");
        EXPECT_FALSE(fs::exists("RO/C.LCK"));
    }
    EXPECT_EQ(BusyMessageFor("RO/C"), "");
    fs::permissions("RO", fs::perms::owner_all);
}

}  // namespace
}  // namespace tally::test

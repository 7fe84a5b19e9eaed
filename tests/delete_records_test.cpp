// SPDX-License-Identifier: MIT
// Deleting one record by number or all of them, and that the collection survives every way the
// replacement of its file can go wrong.
#include "ops/delete_records.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "kit/console.h"
#include "machine/service_error.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

namespace fs = std::filesystem;

// The name the temporary file had when every delete of a directory shared it.
const char* const kOldTemp = "$$$temp.000";

// A delete leaves the collection and its backup, nothing else.
const std::vector<std::string> kCollectionAndBackup = {"C", "C.BAK"};

// Runs DeleteRecords on real collection files with scripted keys, then checks the file's bytes,
// the names left in the directory, the screen and the file open as number 1. A test first writes
// and opens its collection, then queues all its keys, and only then calls Run, which is true if
// the keys ran out while a screen still waited and false if DeleteRecords returned. Records builds
// both the starting file and the expected one; since title and numbers differ from record to
// record, a comparison shows exactly which one went.
std::vector<CollectionRecord> Records(int count) {
    std::vector<CollectionRecord> records;
    for (int i = 1; i <= count; ++i)
        records.push_back(MakeRecord("Title " + std::to_string(i), i, 1.5f * i));
    return records;
}

// The given records without the one numbered `deleted`.
std::vector<CollectionRecord> Without(std::vector<CollectionRecord> records, int deleted) {
    // Records are numbered from 1, so number 1 is at index 0. The number must lie between 1 and
    // the size, as erasing at the end is undefined. The vector is taken by value, so the caller's
    // own stays whole.
    records.erase(records.begin() + (deleted - 1));
    return records;
}

class DeleteRecordsTest : public ::testing::Test {
  protected:
    // Writes the collection and opens it as the prompt would.
    void Open(const std::vector<CollectionRecord>& records, const std::string& name = "C") {
        WriteCollection(name, records);
        h.p.collectionName = name;
        // File number 1 with records of 117 bytes, together with the name above, is the state
        // DeleteRecords starts from; later checks of file sizes count in the same 117 bytes.
        h.machine.files.OpenRandom(name, 1, 117);
    }
    // From the Delete Records menu to the number field.
    ScriptedTerminal& ChooseDeleteRecord() { return h.script().Key(keys::kEnter); }
    // Down moves from the first item, which deletes one record, to the second.
    ScriptedTerminal& ChooseDeleteAll() { return h.script().Key(keys::kDown).Key(keys::kEnter); }
    bool Run() {
        return h.RunUntilDry([&] { DeleteRecords(h.p); });
    }

    Harness h;
};

struct DeleteOneCase {
    const char* label;
    int count;
    const char* entry;
    std::string endKey;
    int deleted;
    const char* message;  // row 6, columns 5 to 36
};

class DeleteOne : public DeleteRecordsTest, public ::testing::WithParamInterface<DeleteOneCase> {};

// Besides the file's contents, this holds the state left for the caller: the collection is open
// again as number 1 under its own name, although its file has been replaced.
TEST_P(DeleteOne, ClosesTheGapAndSaysWhichRecordWent) {
    const DeleteOneCase& c = GetParam();
    Open(Records(c.count));
    ChooseDeleteRecord().Type(c.entry).Key(c.endKey);
    EXPECT_TRUE(Run());  // waits at the message
    EXPECT_EQ(ReadCollection("C"), Without(Records(c.count), c.deleted));
    EXPECT_EQ(h.Cells(6, 5, 36), c.message);
    EXPECT_EQ(Names(), kCollectionAndBackup);
    EXPECT_TRUE(h.machine.files.IsOpen(1));
    EXPECT_EQ(h.machine.files.NameOf(1), "C");
    // The copy loop runs past the old last record, which it leaves in the work buffer.
    EXPECT_EQ(h.p.currentRecord, c.count + 1);
    EXPECT_EQ(h.p.workRecord, Records(c.count).back());
}

// Halves go to the even neighbour, so 2.5 deletes record 2 and 3.5 deletes record 4. The message
// is not padded again for a longer number: #12 pushes the right border one column along, and one
// column less of the shadow fits into the 32 compared.
INSTANTIATE_TEST_SUITE_P(
    Entries, DeleteOne,
    ::testing::Values(
        DeleteOneCase{"First", 3, "1", keys::kEnter, 1, "║ Record #1 Deleted         ║░░▒"},
        DeleteOneCase{"LastOfTwelve", 12, "12", keys::kEnter, 12,
                      "║ Record #12 Deleted         ║░░"},
        DeleteOneCase{"HalfRoundsDownToEven", 3, "2.5", keys::kEnter, 2,
                      "║ Record #2 Deleted         ║░░▒"},
        DeleteOneCase{"HalfRoundsUpToEven", 5, "3.5", keys::kEnter, 4,
                      "║ Record #4 Deleted         ║░░▒"},
        DeleteOneCase{"SpacesAround", 3, " 2 ", keys::kEnter, 2,
                      "║ Record #2 Deleted         ║░░▒"},
        DeleteOneCase{"DownActsLikeEnter", 3, "3", keys::kDown, 3,
                      "║ Record #3 Deleted         ║░░▒"},
        DeleteOneCase{"UpActsLikeEnter", 3, "2", keys::kUp, 2, "║ Record #2 Deleted         ║░░▒"}),
    ByCaseName());

TEST_F(DeleteRecordsTest, TheOnlyRecordLeavesAnEmptyFileAndNoRecordsThenReturns) {
    Open(Records(1));
    // The x answers the message about the deleted record, the y the "No Records" screen that
    // follows because the file is now empty.
    ChooseDeleteRecord().Type("1").Key(keys::kEnter).Key("x").Key("y");
    EXPECT_FALSE(Run());  // returned after the one key at "No Records"
    EXPECT_EQ(fs::file_size("C"), 0u);
    EXPECT_EQ(h.Cells(9, 36, 45), "No Records");
    EXPECT_TRUE(h.machine.files.IsOpen(1));
}

// A refused entry is edited again, as typed, until it names a record.
struct EntryCase {
    const char* label;
    std::string entry;
};
class RefusedEntry : public DeleteRecordsTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(RefusedEntry, IsEditedAgainAndDeletesNothing) {
    // 500 records, so that a number taken modulo 65536 (66000 -> 464) would name one.
    const std::vector<CollectionRecord> records = Records(500);
    Open(records);
    const std::vector<std::uint8_t> before = ReadBytes("C");
    const std::string entry = GetParam().entry;
    ChooseDeleteRecord().Type(entry).Key(keys::kEnter);
    EXPECT_TRUE(Run());
    EXPECT_EQ(ReadBytes("C"), before);
    // The prompt takes 28 of the 32 columns, which leaves four for the entry. Padding the expected
    // text with blanks also proves that nothing else stands in the field.
    EXPECT_EQ(h.Cells(8, 5, 36), "Number of Record to Delete: " + (entry + "    ").substr(0, 4));
    EXPECT_EQ(h.machine.screen.cursor().row, 8);
    EXPECT_TRUE(h.machine.screen.cursor().visible);
}

TEST_P(RefusedEntry, CanBeCorrectedInTheField) {
    Open(Records(500));
    const std::string entry = GetParam().entry;
    ChooseDeleteRecord().Type(entry).Key(keys::kEnter);
    // One Backspace for each character typed empties the field, which still holds the refused
    // entry; otherwise the 7 would be added to it.
    for (std::size_t i = 0; i < entry.size(); ++i) h.script().Key(keys::kBackspace);
    h.script().Type("7").Key(keys::kEnter);
    EXPECT_TRUE(Run());
    EXPECT_EQ(ReadCollection("C"), Without(Records(500), 7));
}

// An exponent lets four characters name a large number: 4E4 is 40000, too big for a signed 16-bit
// number, and 66E3 is 66000, which would wrap to 464, a record that exists here. The entry .4 is
// above zero but rounds to 0, so the check must come after the rounding.
INSTANTIATE_TEST_SUITE_P(Entries, RefusedEntry,
                         ::testing::Values(EntryCase{"Zero", "0"}, EntryCase{"Negative", "-1"},
                                           EntryCase{"BeyondTheCount", "501"},
                                           EntryCase{"Letters", "abc"}, EntryCase{"Spaces", "   "},
                                           EntryCase{"Beyond16Bits", "4E4"},
                                           EntryCase{"Beyond16BitsModulo", "66E3"},
                                           EntryCase{"RoundsToZero", ".4"}),
                         ByCaseName());

struct LeaveCase {
    const char* label;
    const char* entry;
    std::string endKey;
};

class LeaveWithoutDeleting : public DeleteRecordsTest,
                             public ::testing::WithParamInterface<LeaveCase> {};

// Esc must win over a valid number in the field. That C is the only name afterwards shows that no
// backup was made, so the replacement never began.
TEST_P(LeaveWithoutDeleting, ReturnsAtOnceWithoutTheMenu) {
    Open(Records(3));
    const std::vector<std::uint8_t> before = ReadBytes("C");
    ChooseDeleteRecord().Type(GetParam().entry).Key(GetParam().endKey);
    EXPECT_FALSE(Run());
    EXPECT_EQ(ReadBytes("C"), before);
    EXPECT_EQ(Names(), std::vector<std::string>{"C"});
}

INSTANTIATE_TEST_SUITE_P(Keys, LeaveWithoutDeleting,
                         ::testing::Values(LeaveCase{"EscWithAValidNumber", "2", keys::kEsc},
                                           LeaveCase{"EnterOnAnEmptyField", "", keys::kEnter}),
                         ByCaseName());

TEST_F(DeleteRecordsTest, TheNextDeleteOffersThePreviousNumber) {
    Open(Records(4));
    ChooseDeleteRecord().Type("2").Key(keys::kEnter).Key("x");  // message
    ChooseDeleteRecord().Key(keys::kEnter);                     // the offered 2 again
    EXPECT_TRUE(Run());
    // The numbers close up after the first delete, so the second 2 is the former record 3, and
    // Title 1 and Title 4 remain.
    EXPECT_EQ(ReadCollection("C"), Without(Without(Records(4), 2), 2));
    EXPECT_EQ(h.Cells(6, 5, 24), "║ Record #2 Deleted ");
}

struct MenuLeaveCase {
    const char* label;
    std::vector<std::string> keys;
};

class LeaveMenu : public DeleteRecordsTest, public ::testing::WithParamInterface<MenuLeaveCase> {};

TEST_P(LeaveMenu, ReturnsToTheCaller) {
    Open(Records(2));
    for (const std::string& key : GetParam().keys) h.script().Key(key);
    EXPECT_FALSE(Run());
    EXPECT_EQ(ReadCollection("C"), Records(2));
}

INSTANTIATE_TEST_SUITE_P(Keys, LeaveMenu,
                         ::testing::Values(MenuLeaveCase{"ExitItem",
                                                         {keys::kDown, keys::kDown, keys::kEnter}},
                                           MenuLeaveCase{"Esc", {keys::kEsc}}),
                         ByCaseName());

TEST_F(DeleteRecordsTest, DeleteAllWarnsFirst) {
    Open(Records(3));
    ChooseDeleteAll();
    EXPECT_TRUE(Run());
    const char* const warning[] = {"You are about to",  "delete all the",  "records in this",
                                   "file. Press a key", "to abort. Press", "'D' to continue"};
    EXPECT_EQ(h.Cells(6, 30, 50), "╔" + Times(19, "═") + "╗");
    EXPECT_EQ(h.Cells(7, 30, 50), "║  Delete Message   ║");
    // Row 9 holds warning[0] and row 14 warning[5]. Each text is padded to 18 columns, which with
    // the space before it and the two borders fills the 21 columns from 30 to 50.
    for (int row = 9; row <= 14; ++row) {
        EXPECT_EQ(h.Cells(row, 30, 50),
                  "║ " + std::string(warning[row - 9]) +
                      std::string(18 - std::string(warning[row - 9]).size(), ' ') + "║");
    }
    EXPECT_EQ(h.Cells(15, 30, 50), "╚" + Times(19, "═") + "╝");
    EXPECT_FALSE(h.machine.screen.cursor().visible);
}

struct DeleteAllCase {
    const char* label;
    std::string key;
    bool empties;
};

class DeleteAll : public DeleteRecordsTest, public ::testing::WithParamInterface<DeleteAllCase> {};

// Run is true either way, but on different screens: after d or D it waits at "No Records", after
// another key at the menu. The backup must hold the old bytes once the file is emptied, and must
// not exist when the question was refused.
TEST_P(DeleteAll, OnlyDConfirms) {
    Open(Records(3));
    const std::vector<std::uint8_t> before = ReadBytes("C");
    ChooseDeleteAll().Key(GetParam().key);
    EXPECT_TRUE(Run());
    if (GetParam().empties) {
        EXPECT_EQ(fs::file_size("C"), 0u);
        EXPECT_EQ(h.Cells(9, 36, 45), "No Records");
    } else {
        EXPECT_EQ(ReadBytes("C"), before);
        EXPECT_EQ(h.Cells(10, 33, 46), "Delete Records");  // the menu again
    }
    EXPECT_TRUE(h.machine.files.IsOpen(1));
    EXPECT_EQ(h.machine.files.NameOf(1), "C");
    if (GetParam().empties) {
        EXPECT_EQ(Names(), kCollectionAndBackup);
        EXPECT_EQ(ReadBytes("C.BAK"), before);
    } else {
        EXPECT_EQ(Names(), std::vector<std::string>{"C"});
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, DeleteAll,
                         ::testing::Values(DeleteAllCase{"LowerD", "d", true},
                                           DeleteAllCase{"UpperD", "D", true},
                                           DeleteAllCase{"OtherLetter", "x", false},
                                           DeleteAllCase{"Esc", keys::kEsc, false},
                                           DeleteAllCase{"Enter", keys::kEnter, false}),
                         ByCaseName());

// Whatever lies under the name that deletes once shared is none of this program's business now.
struct LeftoverCase {
    const char* label;
    void (*make)();
};

class LeftoverTempFile : public DeleteRecordsTest,
                         public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(LeftoverTempFile, IsLeftAloneAndWhatItPointsAtIsUntouched) {
    WriteBytes("other.dat", std::vector<std::uint8_t>(300, 'x'));
    GetParam().make();
    // symlink_status looks at the link itself; status would follow it and report the dangling one
    // as not found.
    const fs::file_status before = fs::symlink_status(kOldTemp);
    Open(Records(3));
    ChooseDeleteRecord().Type("2").Key(keys::kEnter);
    EXPECT_TRUE(Run());
    EXPECT_EQ(ReadCollection("C"), Without(Records(3), 2));
    // Two records of the three remain, with no bytes left over from the 500-byte junk file.
    EXPECT_EQ(fs::file_size("C"), 2u * 117);
    EXPECT_EQ(ReadBytes("other.dat"), std::vector<std::uint8_t>(300, 'x'));
    EXPECT_EQ(fs::symlink_status(kOldTemp).type(), before.type());
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(fs::exists("nowhere.dat"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LeftoverTempFile,
    ::testing::Values(
        LeftoverCase{"JunkFile", [] { WriteBytes(kOldTemp, std::vector<std::uint8_t>(500, 'j')); }},
        LeftoverCase{"LinkToAnotherFile", [] { fs::create_symlink("other.dat", kOldTemp); }},
        LeftoverCase{"DanglingLink", [] { fs::create_symlink("nowhere.dat", kOldTemp); }},
        LeftoverCase{"Directory", [] { fs::create_directory(kOldTemp); }}),
    ByCaseName());

TEST_F(DeleteRecordsTest, ACollectionElsewhereGetsItsTempFileBesideIt) {
    // A temporary name in the current directory that could not be removed would stop a delete
    // that made its copy here.
    fs::create_directory("SUB");
    Open(Records(3), "SUB/C");
    // Without write permission on the directory, no name can be created or removed in it, while
    // SUB is still writable. Root is not held by this, so for root it is the list of names at the
    // end that shows nothing was left here.
    fs::permissions(".", fs::perms::owner_write, fs::perm_options::remove);
    ChooseDeleteRecord().Type("1").Key(keys::kEnter);
    const bool ran = Run();
    // Given back before the checks, since removing the test's entries from this directory needs it
    // too.
    fs::permissions(".", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(ran);
    EXPECT_EQ(ReadCollection("SUB/C"), Without(Records(3), 1));
    EXPECT_EQ(h.machine.files.NameOf(1), "SUB/C");
    EXPECT_EQ(Names("SUB"), kCollectionAndBackup);
    EXPECT_EQ(Names(), std::vector<std::string>{"SUB"});
}

TEST_F(DeleteRecordsTest, DeleteAllOfACollectionElsewhereWorksInItsOwnDirectory) {
    fs::create_directory("SUB");
    Open(Records(3), "SUB/C");
    ChooseDeleteAll().Key("D");
    EXPECT_TRUE(Run());
    EXPECT_EQ(fs::file_size("SUB/C"), 0u);
    EXPECT_EQ(h.machine.files.NameOf(1), "SUB/C");
}

// Ignoring SIGXFSZ makes a write beyond the size limit fail with EFBIG, which works for root too.
class FileSizeLimit {
  public:
    // Only the soft limit is lowered. A process without privileges may raise it again up to the
    // hard limit, but could not raise a lowered hard limit, so the destructor could not restore
    // it.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process, so no error would reach the code under test.
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back first: with the signal's old handling restored under the small
        // limit, a write past it could end the process.
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(DeleteRecordsTest, AFailedCopyLeavesTheCollectionAsItWas) {
    Open(Records(4));
    const std::vector<std::uint8_t> before = ReadBytes("C");
    ChooseDeleteRecord().Type("1").Key(keys::kEnter);
    {
        // Three records remain to be copied and 117 bytes hold just one, so the failure comes in
        // the middle of the copy. The limit holds for the whole process, test output to a file
        // included, so the block ends it before the checks.
        FileSizeLimit limit(117);  // the copy's second record does not fit
        EXPECT_THAT([&] { Run(); },
                    ::testing::ThrowsMessage<ServiceError>(::testing::StrEq("File too large: C")));
    }
    EXPECT_EQ(ReadBytes("C"), before);
    // Neither the partial copy nor a backup may stay behind.
    EXPECT_EQ(Names(), std::vector<std::string>{"C"});
}

TEST_F(DeleteRecordsTest, ABackupNameThatCannotBeReplacedStopsTheDeleteBeforeAnyChange) {
    // A directory is never replaced by a file, whoever runs the test.
    fs::create_directory("C.BAK");
    Open(Records(3));
    const std::vector<std::uint8_t> before = ReadBytes("C");
    ChooseDeleteRecord().Type("2").Key(keys::kEnter);
    // The error names the backup and not the collection, which tells this failure from that of the
    // copy.
    EXPECT_THAT([&] { Run(); }, ::testing::ThrowsMessage<ServiceError>(
                                    ::testing::StrEq("Path/File access error: C.BAK")));
    EXPECT_EQ(ReadBytes("C"), before);
    EXPECT_TRUE(fs::is_directory("C.BAK"));
    EXPECT_EQ(Names(), kCollectionAndBackup);
}

TEST_F(DeleteRecordsTest, AnEmptyCollectionShowsNoRecordsAndReturnsAfterOneKey) {
    Open({});
    h.script().Key("x");
    EXPECT_FALSE(Run());
    EXPECT_EQ(h.Cells(9, 36, 45), "No Records");
    EXPECT_EQ(h.Cells(11, 28, 52), "Press any key to continue");
}

// Another program rewrote the collection after this one had read it, putting the time back as
// cp -p and tar x do: the delete works on what the file holds now, and never writes back the
// copy read before.
TEST_F(DeleteRecordsTest, AnOutsideChangeWithItsTimePutBackIsNeverUndone) {
    for (const bool newFile : {false, true}) {
        SCOPED_TRACE(newFile ? "a new file at the name" : "the same file rewritten");
        // Each round needs a program that has not yet read the file, so it does not use the
        // fixture's harness.
        Harness fresh;
        std::vector<CollectionRecord> records = Records(3);
        WriteCollection("C", records);
        fresh.p.collectionName = "C";
        fresh.machine.files.OpenRandom("C", 1, 117);
        // Without this read the program would hold no old copy, and the test would pass without
        // proving anything.
        ASSERT_EQ(fresh.machine.files.PeekRecords(1, 1, true).last, 3);  // read and kept
        struct stat before {};
        ASSERT_EQ(::stat("C", &before), 0);
        records[1] = MakeRecord("Changed outside", 9, 9);
        // Three records are written again, so the size does not change either. In the first round
        // the file stays the same one with new contents; in the second, the rename puts another
        // file at the name, so its inode differs.
        WriteCollection(newFile ? "NEW" : "C", records);
        if (newFile) std::filesystem::rename("NEW", "C");
        const struct timespec back[2] = {before.st_atim, before.st_mtim};
        // This restores the access and modification times, but the change time cannot be set and
        // moves to now. Comparing size and modification time alone would therefore miss the
        // change.
        ASSERT_EQ(::utimensat(AT_FDCWD, "C", back, 0), 0);
        fresh.script().Key(keys::kEnter).Type("1").Key(keys::kEnter);
        fresh.RunUntilDry([&] { DeleteRecords(fresh.p); });
        // Only record 1 may be gone. "Changed outside" must still be there, where a delete made
        // from the old copy would have brought back Title 2.
        EXPECT_EQ(ReadCollection("C"), Without(records, 1));
    }
}

}  // namespace
}  // namespace tally::test

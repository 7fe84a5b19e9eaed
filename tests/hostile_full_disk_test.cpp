// SPDX-License-Identifier: MIT
// A disk that fills up: the write that does not fit ends the program with a message, and the
// records written before it stay whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "ops/enter_records.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/hostile_collection.h"
#include "support/refusing_places.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

struct FullDiskCase {
    const char* label;
    std::string name;     // of the collection
    std::string message;  // of the failing write
};

// 34 records (3978 bytes) and room for one more: the 35th ends at byte 4095. The 36th is the first
// write that does not fit, and only part of it would: the disk is full from byte 4096 on (a 16k
// tmpfs of 4k pages whose other three pages are taken), or the file may not grow past byte 4145.
class FullDisk : public HostileCollection, public ::testing::WithParamInterface<FullDiskCase> {
  protected:
    void SetUp() override {
        for (int n = 1; n <= 34; ++n)
            records.push_back(EncodeRecord(MakeRecord("Title " + std::to_string(n), n, 1)));
        if (GetParam().name.find('/') == std::string::npos) {
            Open(Join(records), GetParam().name);
            return;
        }
        if (::sysconf(_SC_PAGESIZE) != 4096) GTEST_SKIP() << "the pages of this system are not 4k";
        disk = std::make_unique<Tmpfs>("DISK", "size=16k");
        if (!disk->mounted()) GTEST_SKIP() << kNoMount;
        Open(Join(records), GetParam().name);
        WriteBytes("DISK/FILL", Bytes(3 * 4096, 0));
    }
    // The action's failure, with the file size limit in force only while it runs.
    template <typename Action>
    std::string WhileFull(Action&& action) {
        std::unique_ptr<FileSizeLimit> limit;
        if (!disk) limit = std::make_unique<FileSizeLimit>(35 * kRecordLength + 50);
        return FailureOf(action);
    }
    Records records;
    std::unique_ptr<Tmpfs> disk;
};

TEST_P(FullDisk, EnteringEndsWithTheMessageAndTheRecordsWrittenStayWhole) {
    for (const char* name : {"Fits", "Does Not Fit"}) {
        h.script().Type(name);
        for (int field = 1; field <= kFieldCount; ++field) h.script().Key(keys::kEnter);
    }
    EXPECT_EQ(WhileFull([&] { h.RunUntilDry([&] { EnterRecords(h.p); }); }), GetParam().message);
    EXPECT_EQ(Trim(h.Cells(7, 4, 30)), "Record # 36");  // the form of the record that failed
    CollectionRecord fits;
    SetFieldText(fits, 1, "Fits");
    records.push_back(EncodeRecord(fits));
    EXPECT_EQ(ReadBytes(GetParam().name), Join(records));  // no part of record 36
}

INSTANTIATE_TEST_SUITE_P(Ways, FullDisk,
                         ::testing::Values(FullDiskCase{"SmallTmpfs", "DISK/C",
                                                        "Disk full: DISK/C"},
                                           FullDiskCase{"FileSizeLimit", "C", "File too large: C"}),
                         ByCaseName());

TEST_F(HostileCollection, DeletingOnAFullDiskKeepsTheCollection) {
    if (::sysconf(_SC_PAGESIZE) != 4096) GTEST_SKIP() << "the pages of this system are not 4k";
    Tmpfs disk("DISK", "size=16k");
    if (!disk.mounted()) GTEST_SKIP() << kNoMount;
    const Bytes bytes = Join(Encoded({MakeRecord("Doom", 1, 10), MakeRecord("Quake", 2, 5)}));
    Open(bytes, "DISK/C");
    WriteBytes("DISK/FILL", Bytes(3 * 4096, 0));  // the copy finds no page free
    h.script().Key(keys::kEnter).Type("1").Key(keys::kEnter);
    EXPECT_EQ(FailureOf([&] { h.RunUntilDry([&] { DeleteRecords(h.p); }); }), "Disk full: DISK/C");
    EXPECT_EQ(ReadBytes("DISK/C"), bytes);
}

}  // namespace
}  // namespace tally::test

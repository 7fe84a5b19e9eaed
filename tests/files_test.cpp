// SPDX-License-Identifier: MIT
// Random-access files by number: reads past the end, writes, and failures that end the program.
#include "machine/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "machine/service_error.h"
#include "support/harness.h"

namespace tally::test {
namespace {

TEST(Files, OpenCreatesAndRecordsPastTheEndAreZeroFilled) {
    TempDir dir;
    FileTable files;
    files.OpenRandom("DATA", 1, 4);
    EXPECT_EQ(files.FileLength(1), 0);
    files.PutRecord(1, 2, "abcd");  // past the end: the file grows
    EXPECT_EQ(files.FileLength(1), 8);
    std::array<char, 4> buffer{'x', 'x', 'x', 'x'};
    files.GetRecord(1, 2, buffer.data());
    EXPECT_FALSE(files.AtEnd(1));
    EXPECT_EQ(std::string(buffer.data(), 4), "abcd");
    files.GetRecord(1, 3, buffer.data());
    EXPECT_TRUE(files.AtEnd(1));
    EXPECT_EQ(std::string(buffer.data(), 4), std::string(4, '\0'));
}

TEST(Files, APartialRecordReadsAsFarAsItGoes) {
    TempDir dir;
    WriteBytes("DATA", {'a', 'b', 'c', 'd', 'e', 'f'});
    FileTable files;
    files.OpenRandom("DATA", 1, 4);
    std::array<char, 4> buffer{};
    files.GetRecord(1, 2, buffer.data());
    EXPECT_TRUE(files.AtEnd(1));
    EXPECT_EQ(std::string(buffer.data(), 4), std::string("ef\0\0", 4));
}

TEST(Files, FailuresNameTheReasonAndTheFile) {
    TempDir dir;
    FileTable files;
    auto message = [](auto&& action) {
        try {
            action();
        } catch (const ServiceError& error) {
            return std::string(error.what());
        }
        return std::string("no failure");
    };
    EXPECT_EQ(message([&] { files.OpenRandom("NO/SUCH/DIR/FILE", 1, 4); }),
              "Path not found: NO/SUCH/DIR/FILE");
    EXPECT_EQ(message([&] { files.OpenRandom("", 1, 4); }), "Bad file name: ");
    ::mkdir("ADIR", 0755);
    EXPECT_EQ(message([&] { files.OpenRandom("ADIR", 1, 4); }), "Path/File access error: ADIR");
    files.OpenRandom("DATA", 1, 4);
    char buffer[4];
    EXPECT_EQ(message([&] { files.GetRecord(1, 0, buffer); }), "Bad record number: DATA");
    EXPECT_EQ(message([&] { files.PutRecord(1, -1, buffer); }), "Bad record number: DATA");
    if (::geteuid() != 0) {
        WriteBytes("LOCKED", {});
        ::chmod("LOCKED", 0444);
        EXPECT_EQ(message([&] { files.OpenRandom("LOCKED", 2, 4); }), "Permission denied: LOCKED");
    }
}

TEST(Files, ReadsSeeEveryWriteAndScanBothWays) {
    TempDir dir;
    FileTable files;
    files.OpenRandom("DATA", 1, 4);
    for (int n = 1; n <= 40000; ++n) {
        char record[4] = {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8), 0, 0};
        files.PutRecord(1, n, record);
    }
    auto read = [&](int n) {
        unsigned char record[4];
        files.GetRecord(1, n, record);
        return record[0] | (record[1] << 8);
    };
    for (int n = 40000; n >= 1; n -= 7) ASSERT_EQ(read(n), n);
    for (int n = 1; n <= 40000; n += 3) ASSERT_EQ(read(n), n);
    EXPECT_EQ(read(20), 20);
    files.PutRecord(1, 21, "abcd");
    char record[4];
    files.GetRecord(1, 21, record);
    EXPECT_EQ(std::string(record, 4), "abcd");
    files.PutRecord(1, 40001, "wxyz");  // the file grows after a read reached its end
    files.GetRecord(1, 40001, record);
    EXPECT_FALSE(files.AtEnd(1));
    EXPECT_EQ(std::string(record, 4), "wxyz");
    files.GetRecord(1, 40002, record);
    EXPECT_TRUE(files.AtEnd(1));
}

// What was read is kept in memory across reads (a small file whole, once a scan read it); once
// the length is taken again, as every operation begins, a file changed outside this table is
// read anew, and our own writes stand.
TEST(Files, AFileChangedOutsideIsReadAnewOnceItsLengthIsTaken) {
    TempDir dir;
    WriteBytes("DATA", {'a', 'a', 'b', 'b'});
    FileTable files;
    files.OpenRandom("DATA", 1, 2);
    char record[2];
    auto read = [&](int n) {
        files.GetRecord(1, n, record);
        return std::string(record, 2);
    };
    ASSERT_EQ(files.PeekRecords(1, 1, true).last, 2);  // a scan: the file is read whole
    ASSERT_EQ(read(2), "bb");
    files.PutRecord(1, 1, "cc");
    EXPECT_EQ(files.FileLength(1), 4);
    EXPECT_EQ(read(1), "cc");

    // The same length, written by another hand, a second later.
    struct stat before {};
    ASSERT_EQ(::stat("DATA", &before), 0);
    WriteBytes("DATA", {'d', 'd', 'e', 'e'});
    const struct timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec + 1, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "DATA", later, 0), 0);
    EXPECT_EQ(files.FileLength(1), 4);
    EXPECT_EQ(read(1), "dd");
    const FileTable::RecordSpan span = files.PeekRecords(1, 1, true);
    ASSERT_EQ(span.last, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(span.bytes), 4), "ddee");

    // A longer file.
    WriteBytes("DATA", {'f', 'f', 'g', 'g', 'h', 'h'});
    EXPECT_EQ(files.FileLength(1), 6);
    EXPECT_EQ(read(3), "hh");
    EXPECT_FALSE(files.AtEnd(1));
}

// Changes by another program that the length and the modification time do not show: a copy
// that puts the time back, and a new file put at the name. Both are read, and a write goes to
// the file at the name, never to the one that was there.
TEST(Files, AnOutsideChangeIsSeenThoughItsTimeWasPutBack) {
    const struct {
        const char* label;
        bool newFile;
    } cases[] = {{"SameFileTimePutBack", false}, {"NewFileAtTheName", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        WriteBytes("DATA", {'a', 'a', 'b', 'b'});
        FileTable files;
        files.OpenRandom("DATA", 1, 2);
        ASSERT_EQ(files.PeekRecords(1, 1, true).last, 2);  // read whole and kept
        struct stat before {};
        ASSERT_EQ(::stat("DATA", &before), 0);
        if (c.newFile) {
            WriteBytes("NEW", {'x', 'x', 'y', 'y'});
            ASSERT_EQ(::rename("NEW", "DATA"), 0);
        } else {
            WriteBytes("DATA", {'x', 'x', 'y', 'y'});
        }
        const struct timespec back[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, "DATA", back, 0), 0);
        EXPECT_EQ(files.FileLength(1), 4);
        char record[2];
        files.GetRecord(1, 2, record);
        EXPECT_EQ(std::string(record, 2), "yy");
        files.PutRecord(1, 1, "zz");
        EXPECT_EQ(ReadBytes("DATA"), (std::vector<std::uint8_t>{'z', 'z', 'y', 'y'}));
    }
}

TEST(Files, CloseAllClosesEveryNumber) {
    TempDir dir;
    FileTable files;
    files.OpenRandom("A", 1, 4);
    files.OpenRandom("B", 2, 8);
    files.CloseAll();
    EXPECT_FALSE(files.IsOpen(1));
    EXPECT_FALSE(files.IsOpen(2));
    files.OpenRandom("A", 1, 4);  // a number can be used again
}

}  // namespace
}  // namespace tally::test

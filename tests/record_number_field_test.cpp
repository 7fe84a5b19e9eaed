// SPDX-License-Identifier: MIT
// The record-number field of Delete Record and Change Record: every number the five digits can
// hold can be typed whole and names exactly that record, past 32767 as well, so a five-digit
// number never becomes another record's number.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/console.h"
#include "machine/numbers_and_text.h"
#include "ops/change_record.h"
#include "ops/delete_records.h"
#include "storage/record.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

// n records whose names say their numbers, written as raw bytes (thousands of them).
std::vector<std::uint8_t> Numbered(int n) {
    // The vector holds the records back to back with no header, so record i begins at (i - 1) *
    // kRecordLength, the offset that NameAt and the delete test count on.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(n) * kRecordLength);
    for (int i = 1; i <= n; ++i) {
        // The number wraps at 30000 and so stays below 32768 even where the record number does
        // not: record 40000 gets 10000. Only the title is unique to a record.
        const RecordBytes r = EncodeRecord(MakeRecord("Title " + std::to_string(i), i % 30000));
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    return bytes;
}

// Record numbers start at 1, so record 1 lies at offset 0. The name is the record's first 20
// bytes, trimmed of its padding. recordNo must name a record within bytes: for 0 the unsigned
// offset would wrap, so the tests call this only for accepted numbers.
std::string NameAt(const std::vector<std::uint8_t>& bytes, int recordNo) {
    const auto at = static_cast<std::size_t>(recordNo - 1) * kRecordLength;
    return Trim(std::string(bytes.begin() + static_cast<long>(at),
                            bytes.begin() + static_cast<long>(at + 20)));
}

struct NumberCase {
    const char* label;
    int count;  // records in the file
    const char* typed;
    int recordNo;  // the record the number names, 0 when it is refused
};

class RecordNumberField : public ::testing::TestWithParam<NumberCase> {
  protected:
    // Each test calls this before it runs an operation. The file is written before it is opened,
    // so file 1 already holds all the case's records.
    void Open() {
        WriteBytes("C", Numbered(GetParam().count));
        h.p.collectionName = "C";
        h.machine.files.OpenRandom("C", 1, kRecordLength);
    }
    Harness h;
};

TEST_P(RecordNumberField, DeleteRecordDeletesExactlyTheRecordTyped) {
    const NumberCase& c = GetParam();
    Open();
    const std::vector<std::uint8_t> before = ReadBytes("C");
    // Delete Record is given an Enter before the number, Change Record is not.
    h.script().Key(keys::kEnter).Type(c.typed).Key(keys::kEnter);
    EXPECT_TRUE(h.RunUntilDry([&] { DeleteRecords(h.p); }));
    const std::vector<std::uint8_t> after = ReadBytes("C");
    if (c.recordNo == 0) {
        EXPECT_EQ(after, before);
        EXPECT_EQ(h.Cells(8, 33, 37), PadTo(c.typed, 5));  // edited again, all five digits
        EXPECT_EQ(h.machine.screen.cursor().row, 8);
        return;
    }
    // All 26 cells are compared, so the blanks after the message count too: "Record #12345
    // Deleted" fills 21 and five spaces follow.
    EXPECT_EQ(h.Cells(6, 7, 32), PadTo("Record #" + std::to_string(c.recordNo) + " Deleted", 26));
    ASSERT_EQ(after.size(), before.size() - kRecordLength);
    std::vector<std::uint8_t> expected = before;
    // For record 1234 the cut starts 1233 record lengths in. Comparing the whole file shows that
    // the later records moved up by one and no neighbour was touched.
    const auto at = static_cast<long>(c.recordNo - 1) * kRecordLength;
    expected.erase(expected.begin() + at, expected.begin() + at + kRecordLength);
    EXPECT_EQ(after, expected);
}

TEST_P(RecordNumberField, ChangeRecordOpensExactlyTheRecordTyped) {
    const NumberCase& c = GetParam();
    Open();
    const std::vector<std::uint8_t> before = ReadBytes("C");
    h.script().Type(c.typed).Key(keys::kEnter);
    EXPECT_TRUE(h.RunUntilDry([&] { ChangeRecord(h.p); }));
    if (c.recordNo == 0) {
        EXPECT_EQ(h.Cells(8, 33, 37), PadTo(c.typed, 5));
        EXPECT_EQ(h.machine.screen.cursor().row, 8);
    } else {
        EXPECT_EQ(Trim(h.Cells(7, 4, 19)), "Record # " + std::to_string(c.recordNo));
        // The number above could be right while another record's values are shown, so the name is
        // checked against the file's own bytes.
        EXPECT_EQ(Trim(h.Cells(8, 19, 38)), NameAt(before, c.recordNo));
    }
    // Opening a record without editing it, or being refused, writes nothing.
    EXPECT_EQ(ReadBytes("C"), before);
}

// In the file of 12346 records a number cut to four digits would still find a record: 12345 would
// become 1234. 12347 and 40001 are one past the end of their files, and 32768 is the first number
// that a signed 16-bit integer would turn negative.
INSTANTIATE_TEST_SUITE_P(Numbers, RecordNumberField,
                         ::testing::Values(NumberCase{"FiveDigits", 12346, "12345", 12345},
                                           NumberCase{"TheLast16BitNumber", 32767, "32767", 32767},
                                           NumberCase{"FourDigitsStillWork", 12346, "1234", 1234},
                                           NumberCase{"FiveDigitsBeyondTheFile", 12346, "12347", 0},
                                           NumberCase{"FiveDigitsBeyond16Bits", 12346, "99999", 0},
                                           NumberCase{"TheFirstPast16Bits", 40000, "32768", 32768},
                                           NumberCase{"TheLastOfALargeFile", 40000, "40000", 40000},
                                           NumberCase{"PastTheEndOfALargeFile", 40000, "40001", 0},
                                           NumberCase{"Zero", 40000, "0", 0}),
                         ByCaseName());

}  // namespace
}  // namespace tally::test

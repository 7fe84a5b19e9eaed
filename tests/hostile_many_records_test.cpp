// SPDX-License-Identifier: MIT
// More records than a 16-bit number can count: browsing, searching, deleting, sorting and
// entering reach every record and keep each one.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "ops/enter_records.h"
#include "ops/search_records.h"
#include "support/fixtures.h"
#include "support/hostile_collection.h"

namespace tally::test {
namespace {

constexpr int kMany = 40000;

class ManyRecords : public HostileCollection {
  protected:
    // Record n: the name R and n in five digits, inventory number n - 20000, a price of
    // n % 100 + 0.5.
    static RecordBytes Numbered(int n) {
        static const RecordBytes model = EncodeRecord(MakeRecord("R00000"));
        RecordBytes r = model;
        for (int i = 5, rest = n; i >= 1; --i, rest /= 10)
            r[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>('0' + rest % 10);
        SetInventory(r, static_cast<std::int16_t>(n - 20000));
        SetPriceBits(r, std::bit_cast<std::uint32_t>(static_cast<float>(n % 100) + 0.5f));
        return r;
    }
    void SetUp() override {
        for (int n = 1; n <= kMany; ++n) {
            const RecordBytes r = Numbered(n);
            original.insert(original.end(), r.begin(), r.end());
        }
        Open(original);
    }
    // The file holds every record once, in whatever order; each name says which record it is.
    void ExpectEveryRecordOnce(const Bytes& file) const {
        ASSERT_EQ(file.size(), original.size());
        std::vector<bool> seen(kMany + 1);
        for (std::size_t at = 0; at < file.size(); at += kRecordLength) {
            const int n = std::stoi(std::string(file.begin() + static_cast<long>(at) + 1,
                                                file.begin() + static_cast<long>(at) + 6));
            ASSERT_TRUE(n >= 1 && n <= kMany && !seen[static_cast<std::size_t>(n)])
                << "at byte " << at;
            seen[static_cast<std::size_t>(n)] = true;
            ASSERT_TRUE(std::equal(file.begin() + static_cast<long>(at),
                                   file.begin() + static_cast<long>(at + kRecordLength),
                                   original.begin() + static_cast<long>((n - 1) * kRecordLength)))
                << "record R" << n;
        }
    }
    Bytes original;
};

TEST_F(ManyRecords, BrowsingReachesTheLastRecord) {
    EXPECT_EQ(Browse(0, "", {keys::kEnd, keys::kRight}), "Record # 40000");
    EXPECT_EQ(h.Cells(8, 19, 24), "R40000");
    EXPECT_EQ(TotalShown(), "$ 2000000");  // 400 times 0.5 + 1.5 + ... + 99.5
    EXPECT_EQ(Browse(0, "", {keys::kEnd, keys::kLeft, keys::kHome}), "Record # 1");
}

TEST_F(ManyRecords, SearchesFindMatchesBeyond32767) {
    EXPECT_EQ(Browse(1, "r3999", {keys::kEnd, keys::kRight}), "Record # 39999");
    const MatchRange found = FindMatches(h.p, 1, "r3999");
    EXPECT_EQ(found.first, 39990);
    EXPECT_EQ(found.last, 39999);
    EXPECT_EQ(Browse(9, "19999", {keys::kLeft}), "Record # 39999");  // the only match
    EXPECT_EQ(File(), original);
}

TEST_F(ManyRecords, DeleteReachesRecordsPast16BitsAndKeepsEveryOtherRecord) {
    h.script().Key(keys::kEnter).Type("4E5").Key(keys::kEnter);
    EXPECT_TRUE(h.RunUntilDry([&] { DeleteRecords(h.p); }));
    EXPECT_EQ(h.Cells(8, 33, 36), "4E5 ");  // past the file: the field is edited again
    EXPECT_EQ(File(), original);
    Delete("4E4");  // the last record, beyond any 16-bit number
    Bytes expected = original;
    expected.resize(expected.size() - kRecordLength);
    EXPECT_EQ(File(), expected);
    Delete("32768");
    expected.erase(expected.begin() + 32767 * kRecordLength,
                   expected.begin() + 32768 * kRecordLength);
    EXPECT_EQ(File(), expected);
}

TEST_F(ManyRecords, SortingKeepsEveryRecord) {
    Sort(10);
    const Bytes byPrice = File();
    ExpectEveryRecordOnce(byPrice);
    EXPECT_EQ(Text(Split(byPrice).front(), 0, 6),
              "R00100");  // the first price of 0.5, rounded to 0
    Sort(1);              // the names put them back as they were
    EXPECT_EQ(File(), original);
}

TEST_F(ManyRecords, EnteringARecordNumbersIt40001) {
    h.script().Type("Last");
    for (int field = 1; field <= kFieldCount; ++field) h.script().Key(keys::kEnter);
    h.script().Key(keys::kEsc);
    EXPECT_FALSE(h.RunUntilDry([&] { EnterRecords(h.p); }));
    EXPECT_EQ(Trim(h.Cells(7, 4, 30)), "Record # 40002");  // the form for the next one
    const Bytes now = File();
    ASSERT_EQ(now.size(), original.size() + kRecordLength);
    EXPECT_TRUE(std::equal(original.begin(), original.end(), now.begin()));
    EXPECT_EQ(Text(Split(now).back(), 0, 20), PadTo("Last", 20));
}

}  // namespace
}  // namespace tally::test

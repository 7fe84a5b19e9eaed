// SPDX-License-Identifier: MIT
// A collection whose length is not a whole number of records: every operation sees only the
// whole records, and the partial one changes only where an operation writes over it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops/change_record.h"
#include "ops/enter_records.h"
#include "support/fixtures.h"
#include "support/hostile_collection.h"

namespace tally::test {
namespace {

// Three records and 116 bytes of a fourth, whose name would match "doom" and whose price bytes
// hold all they can.
class OddLength : public HostileCollection {
  protected:
    void SetUp() override {
        records = Encoded({MakeRecord("Doom", 1, 10), MakeRecord("Quake", 12, 5.5f),
                           MakeRecord("Doom II", -1, 0.5f)});
        tail.assign(116, 'x');
        std::string name = "Doomed";
        std::copy(name.begin(), name.end(), tail.begin());
        tail[113] = tail[114] = tail[115] = 0xFF;
        Open(Join(records, tail));
    }
    Records records;
    Bytes tail;
};

TEST_F(OddLength, BrowsingSearchingAndPrintingSeeOnlyTheWholeRecords) {
    EXPECT_EQ(Browse(0, "", {keys::kEnd, keys::kRight}), "Record # 3");
    EXPECT_EQ(TotalShown(), "$ 16");
    EXPECT_EQ(Browse(0, "", {keys::kHome, keys::kLeft}), "Record # 1");
    EXPECT_EQ(Browse(1, "doom", {keys::kEnd, keys::kRight}), "Record # 3");
    EXPECT_EQ(TotalShown(), "$ 10.5");
    EXPECT_EQ(Browse(9, "1", {keys::kEnd}), "Record # 2");
    EXPECT_EQ(Browse(10, ".5", {keys::kEnd}), "Record # 3");
    const std::string listing = Print();
    EXPECT_EQ(CountOf(listing, "Record #"), 3);
    EXPECT_EQ(listing.find("Doomed"), std::string::npos);
    EXPECT_EQ(File(), Join(records, tail));
}

// The total ends with a read one past the last record, which takes in what there is of a partial
// record: three of its four price bytes, a tiny number that would show in place of 0.
TEST_F(HostileCollection, APartialRecordAddsNothingToTheTotal) {
    Bytes tail(116, 0xFF);
    Open(Join(Encoded({MakeRecord("Free", 1, 0), MakeRecord("Gratis", 2, 0)}), tail));
    EXPECT_EQ(Browse(0, "", {}), "Record # 1");
    EXPECT_EQ(TotalShown(), "$ 0");
}

TEST_F(OddLength, SortingByEveryKeyMovesOnlyTheWholeRecords) {
    for (int sortKey = 1; sortKey <= kFieldCount; ++sortKey) {
        Sort(sortKey);
        const Bytes now = File();
        ASSERT_EQ(now.size(), 3 * kRecordLength + tail.size());
        EXPECT_EQ(Bytes(now.end() - static_cast<long>(tail.size()), now.end()), tail)
            << "key " << sortKey;
        EXPECT_EQ(Normalized(Split(now)), Normalized(records)) << "key " << sortKey;
    }
    Sort(1);  // Doom, Doom II, Quake
    EXPECT_EQ(File(), Join({records[0], records[2], records[1]}, tail));
}

TEST_F(OddLength, ChangingARecordLeavesTheTailEnteringOneReplacesItDeletingDropsIt) {
    h.script().Type("2").Key(keys::kEnter).Type(" 2");  // Quake becomes Quake 2
    for (int field = 1; field <= kFieldCount; ++field) h.script().Key(keys::kEnter);
    h.script().Key("x").Key(keys::kEsc);
    EXPECT_FALSE(h.RunUntilDry([&] { ChangeRecord(h.p); }));
    Records changed = records;
    SetText(changed[1], 0, "Quake 2");
    EXPECT_EQ(File(), Join(changed, tail));

    // A new record is record 4, written over the partial one: the file is whole again.
    h.script().Type("Heretic");
    for (int field = 1; field <= kFieldCount; ++field) h.script().Key(keys::kEnter);
    h.script().Key(keys::kEsc);
    EXPECT_FALSE(h.RunUntilDry([&] { EnterRecords(h.p); }));
    CollectionRecord heretic;
    SetFieldText(heretic, 1, "Heretic");
    Records entered = changed;
    entered.push_back(EncodeRecord(heretic));
    EXPECT_EQ(File(), Join(entered));

    // Delete copies the records, and a partial record is not one.
    h.machine.files.CloseFile(kCollectionFile);
    Open(Join(records, tail));
    Delete("1");
    EXPECT_EQ(File(), Join(Without(records, 1)));
}

}  // namespace
}  // namespace tally::test

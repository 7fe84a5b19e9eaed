// SPDX-License-Identifier: MIT
// Passing through Change Record's fields with Enter, changing nothing: a number keeps its stored
// bytes exactly, whatever its display form reads back as.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/console.h"
#include "machine/numbers_and_text.h"
#include "ops/change_record.h"
#include "storage/record.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

// Stores a record with chosen price and inventory bits, runs ChangeRecord on it with scripted keys
// and compares the file afterwards. The table holds numbers that a round trip through text could
// alter, such as NaNs with a payload, negative zero and the smallest subnormal. A separate test
// types one new price and checks that the rest of the record stays as it was.
struct StoredNumbersCase {
    const char* label;
    std::uint32_t priceBits;
    std::int16_t inventoryNo;
};

class PassingThrough : public ::testing::TestWithParam<StoredNumbersCase> {};

TEST_P(PassingThrough, EveryFieldKeepsTheNumbersBytes) {
    const StoredNumbersCase& c = GetParam();
    Harness h;
    RecordBytes record = EncodeRecord(MakeRecord("Doom", 0, 0));
    // The bits are written as integers, low byte first, since passing a signalling NaN through a
    // float could turn it into a quiet one.
    for (int i = 0; i < 4; ++i)
        record[static_cast<std::size_t>(kPriceOffset + i)] =
            static_cast<std::uint8_t>(c.priceBits >> (8 * i));
    // The unsigned cast makes the shift well defined for negatives: -3 becomes 0xFFFD and is
    // stored as FD FF.
    const auto inventory = static_cast<std::uint16_t>(c.inventoryNo);
    record[kInventoryOffset] = static_cast<std::uint8_t>(inventory & 0xFF);
    record[kInventoryOffset + 1] = static_cast<std::uint8_t>(inventory >> 8);
    const std::vector<std::uint8_t> before(record.begin(), record.end());
    WriteBytes("C", before);
    h.p.collectionName = "C";
    h.machine.files.OpenRandom("C", 1, kRecordLength);

    h.script().Type("1").Key(keys::kEnter);
    // The script runs dry after the last field's Enter, which leaves the message on the screen for
    // the check below.
    for (int field = 1; field <= kFieldCount; ++field) h.script().Key(keys::kEnter);
    EXPECT_TRUE(h.RunUntilDry([&] { ChangeRecord(h.p); }));
    EXPECT_EQ(h.Cells(6, 7, 23), "Record #1 Changed");
    EXPECT_EQ(ReadBytes("C"), before);
}

INSTANTIATE_TEST_SUITE_P(Numbers, PassingThrough,
                         ::testing::Values(StoredNumbersCase{"QuietNaN", 0x7FC00000u, 3},
                                           StoredNumbersCase{"NaNWithAPayload", 0x7FC12345u, 3},
                                           StoredNumbersCase{"NegativeNaN", 0xFFC00001u, -3},
                                           StoredNumbersCase{"SignallingNaN", 0x7F800001u, 0},
                                           StoredNumbersCase{"Infinity", 0x7F800000u, 32767},
                                           StoredNumbersCase{"NegativeZero", 0x80000000u, -32768},
                                           StoredNumbersCase{"MoreDigitsThanShown", 0x3F9E0652u,
                                                             12345},  // 1.2345679
                                           StoredNumbersCase{"TooSmallToShow", 0x00000001u, 1}),
                         ByCaseName());

// The same pass with a new price typed: that field alone is stored anew.
TEST(PassingThrough, ATypedPriceIsStoredAndTheOtherNumberKeepsItsBytes) {
    Harness h;
    CollectionRecord r = MakeRecord("Doom", 7, 0);
    RecordBytes bytes = EncodeRecord(r);
    // The price was 0, so its two low bytes are already zero and these two make it 0x7FC00000.
    bytes[kPriceOffset + 3] = 0x7F;
    bytes[kPriceOffset + 2] = 0xC0;  // NaN
    WriteBytes("C", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    h.p.collectionName = "C";
    h.machine.files.OpenRandom("C", 1, kRecordLength);
    h.script().Type("1").Key(keys::kEnter);
    // Stops one field short: the last field is the price, which gets typed text.
    for (int field = 1; field < kFieldCount; ++field) h.script().Key(keys::kEnter);
    // The backspaces clear the old number's text first, so that 12.5 is not added to it.
    h.script().Type(std::string(20, '\x08')).Type("12.5").Key(keys::kEnter);
    EXPECT_TRUE(h.RunUntilDry([&] { ChangeRecord(h.p); }));
    // 12.5 has an exact float form, so the records can be compared for equality.
    r.price = 12.5f;
    EXPECT_EQ(ReadCollection("C"), std::vector<CollectionRecord>{r});
}

}  // namespace
}  // namespace tally::test

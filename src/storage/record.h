// SPDX-License-Identifier: MIT
#pragma once
// One catalogue entry and its 117-byte form on disk: eight space-padded code page 437 texts, a
// little-endian 16-bit inventory number at byte 111 and a little-endian binary32 price at 113.
#include <array>
#include <bit>
#include <cstdint>
#include <string>

namespace tally {

inline constexpr int kRecordLength = 117;
using RecordBytes = std::array<std::uint8_t, kRecordLength>;

struct CollectionRecord {
    std::string name = std::string(20, ' ');
    std::string company = std::string(20, ' ');
    std::string softwareType = std::string(20, ' ');
    std::string year = std::string(4, ' ');
    std::string disks = std::string(3, ' ');
    std::string diskType = std::string(4, ' ');
    std::string video = std::string(20, ' ');
    std::string sound = std::string(20, ' ');
    std::int16_t inventoryNo = 0;
    float price = 0;

    bool operator==(const CollectionRecord&) const = default;
};

// The record's fields by number, 1 to 10 in record order.
inline constexpr int kFieldCount = 10;
inline constexpr int kTextFieldCount = 8;
inline constexpr int kInventoryField = 9;
inline constexpr int kPriceField = 10;
// Where each field lies in the 117 bytes: text field 1 to 8 at kTextOffsets[field - 1] with
// kTextWidths[field - 1] bytes, then the inventory number (2 bytes) and the price (4 bytes).
inline constexpr int kTextWidths[kTextFieldCount] = {20, 20, 20, 4, 3, 4, 20, 20};
inline constexpr int kTextOffsets[kTextFieldCount] = {0, 20, 40, 60, 64, 67, 71, 91};
inline constexpr int kInventoryOffset = 111;
inline constexpr int kPriceOffset = 113;

// The numbers as stored at their offsets: a little-endian 16-bit two's complement inventory
// number and a little-endian binary32 price.
// Inline: the scans read them from every record.
inline std::int16_t StoredInventory(const std::uint8_t* record) {
    return static_cast<std::int16_t>(record[kInventoryOffset] |
                                     (record[kInventoryOffset + 1] << 8));
}
inline float StoredPrice(const std::uint8_t* record) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(record[kPriceOffset + i]) << (8 * i);
    return std::bit_cast<float>(bits);
}

// Width of text field 1 to 8 in the record.
int FieldWidth(int field);
// Text field 1 to 8 as stored, padding included.
const std::string& FieldText(const CollectionRecord& record, int field);
// Stores a text into field 1 to 8, padded or cut to the field's width.
void SetFieldText(CollectionRecord& record, int field, const std::string& text);

RecordBytes EncodeRecord(const CollectionRecord& record);
CollectionRecord DecodeRecord(const RecordBytes& bytes);
// Decodes into an existing record, reusing its storage.
void DecodeRecord(const RecordBytes& bytes, CollectionRecord& record);

}  // namespace tally

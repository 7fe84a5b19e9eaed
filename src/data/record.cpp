/*
 * Translates a collection record between its fields in memory and a fixed byte layout: eight
 * space-padded texts, a 16-bit number and a 32-bit float, both little-endian. Texts are addressed
 * by field numbers from 1, which select the string, its width and its offset. Encoding and
 * decoding share those tables, so a change to one entry changes the file format in both
 * directions.
 */
#include "data/record.h"

#include <bit>
#include <cstring>

#include "ui/numbers.h"

namespace tally {

namespace {
constexpr int kWidths[kTextFieldCount] = {20, 20, 20, 4, 3, 4, 20, 20};
// Each offset is the sum of the widths before it: field 4 starts at 20 + 20 + 20 = 60. The last
// text ends at 91 + 20 = 111, where the inventory number begins.
constexpr int kOffsets[kTextFieldCount] = {0, 20, 40, 60, 64, 67, 71, 91};
constexpr int kInventoryOffset = 111;
constexpr int kPriceOffset = 113;

std::string* TextField(CollectionRecord& r, int field) {
    switch (field) {
        case 1: return &r.name;
        case 2: return &r.company;
        case 3: return &r.softwareType;
        case 4: return &r.year;
        case 5: return &r.disks;
        case 6: return &r.diskType;
        case 7: return &r.video;
        case 8: return &r.sound;
        default: return nullptr;
    }
}
}  // namespace

// An unknown field number has width 0, and the tables are not indexed with it.
int FieldWidth(int field) { return field >= 1 && field <= kTextFieldCount ? kWidths[field - 1] : 0; }

const std::string& FieldText(const CollectionRecord& record, int field) {
    static const std::string none;
    // The const_cast only lets both accessors share one switch; the string is not changed through
    // it.
    const std::string* text = TextField(const_cast<CollectionRecord&>(record), field);
    return text ? *text : none;
}

void SetFieldText(CollectionRecord& record, int field, const std::string& text) {
    // An unknown field number leaves the record as it was.
    if (std::string* target = TextField(record, field)) {
        *target = PadTo(text, static_cast<std::size_t>(FieldWidth(field)));
    }
}

RecordBytes EncodeRecord(const CollectionRecord& record) {
    RecordBytes bytes{};
    for (int field = 1; field <= kTextFieldCount; ++field) {
        std::string text = PadTo(FieldText(record, field), static_cast<std::size_t>(FieldWidth(field)));
        // The copy takes its length from the padded text, so the layout relies on PadTo returning
        // exactly the field's width; a longer text would run into the next field.
        std::memcpy(bytes.data() + kOffsets[field - 1], text.data(), text.size());
    }
    auto inventory = static_cast<std::uint16_t>(record.inventoryNo);
    bytes[kInventoryOffset] = static_cast<std::uint8_t>(inventory & 0xFF);
    bytes[kInventoryOffset + 1] = static_cast<std::uint8_t>(inventory >> 8);
    auto price = std::bit_cast<std::uint32_t>(record.price);
    // The float's bits are stored unchanged, lowest byte first, whatever the byte order of the
    // machine.
    for (int i = 0; i < 4; ++i) bytes[kPriceOffset + i] = static_cast<std::uint8_t>(price >> (8 * i));
    return bytes;
}

CollectionRecord DecodeRecord(const RecordBytes& bytes) {
    CollectionRecord record;
    DecodeRecord(bytes, record);
    return record;
}

void DecodeRecord(const RecordBytes& bytes, CollectionRecord& record) {
    for (int field = 1; field <= kTextFieldCount; ++field) {
        // Takes the full width, trailing spaces included, so a decoded text keeps its padding.
        TextField(record, field)->assign(reinterpret_cast<const char*>(bytes.data()) + kOffsets[field - 1],
                                         static_cast<std::size_t>(kWidths[field - 1]));
    }
    record.inventoryNo = static_cast<std::int16_t>(bytes[kInventoryOffset] | (bytes[kInventoryOffset + 1] << 8));
    std::uint32_t price = 0;
    for (int i = 0; i < 4; ++i) price |= static_cast<std::uint32_t>(bytes[kPriceOffset + i]) << (8 * i);
    record.price = std::bit_cast<float>(price);
}

}  // namespace tally

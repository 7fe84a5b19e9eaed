// SPDX-License-Identifier: MIT
#include "storage/record.h"

#include <bit>
#include <cstring>
#include <utility>

#include "machine/numbers_and_text.h"

namespace tally {

namespace {
// Converts a record to its fixed 117-byte form and back, and reaches its text fields by number.
// Both directions take their positions from the same width and offset tables, whose ends are
// checked here at compile time: the last text ends at 91 + 20 = 111, where the inventory number
// starts, and the price ends at 113 + 4 = 117. The numbers are handled byte by byte, so the layout
// does not depend on the machine's byte order.
static_assert(kPriceOffset + 4 == kRecordLength);
static_assert(kTextOffsets[kTextFieldCount - 1] + kTextWidths[kTextFieldCount - 1] ==
              kInventoryOffset);

std::string* TextField(CollectionRecord& r, int field) {
    switch (field) {
        case 1:
            return &r.name;
        case 2:
            return &r.company;
        case 3:
            return &r.softwareType;
        case 4:
            return &r.year;
        case 5:
            return &r.disks;
        case 6:
            return &r.diskType;
        case 7:
            return &r.video;
        case 8:
            return &r.sound;
        default:
            return nullptr;
    }
}
}  // namespace

int FieldWidth(int field) {
    return field >= 1 && field <= kTextFieldCount ? kTextWidths[field - 1] : 0;
}

const std::string& FieldText(const CollectionRecord& record, int field) {
    // Static, so that the reference returned for a number outside 1 to 8 stays valid after the
    // call.
    static const std::string none;
    // The const_cast only lets TextField serve both kinds of caller; nothing is written through
    // this pointer.
    const std::string* text = TextField(const_cast<CollectionRecord&>(record), field);
    return text ? *text : none;
}

void SetFieldText(CollectionRecord& record, int field, const std::string& text) {
    if (std::string* target = TextField(record, field)) {
        *target = PadTo(text, static_cast<std::size_t>(FieldWidth(field)));
    }
}

namespace {
// Must stay in the order of kTextWidths and kTextOffsets, as one index picks from all three.
constexpr std::string CollectionRecord::*kTextMembers[kTextFieldCount] = {
    &CollectionRecord::name,  &CollectionRecord::company, &CollectionRecord::softwareType,
    &CollectionRecord::year,  &CollectionRecord::disks,   &CollectionRecord::diskType,
    &CollectionRecord::video, &CollectionRecord::sound};

// The text cut or padded with spaces to its width, in place; the width known when compiled, so
// that a text of the full width (as an import's are) is one fixed copy.
template <std::size_t Width>
void PutText(const std::string& text, std::uint8_t* to) {
    // With a width of 4, "19999" is stored as "1999" and "87" as "87" and two spaces; no
    // terminator is written.
    if (text.size() >= Width) {
        std::memcpy(to, text.data(), Width);
    } else {
        std::memcpy(to, text.data(), text.size());
        std::memset(to + text.size(), ' ', Width - text.size());
    }
}

template <std::size_t... Field>
void PutTexts(const CollectionRecord& record, std::uint8_t* bytes, std::index_sequence<Field...>) {
    (PutText<static_cast<std::size_t>(kTextWidths[Field])>(record.*kTextMembers[Field],
                                                           bytes + kTextOffsets[Field]),
     ...);
}
}  // namespace

RecordBytes EncodeRecord(const CollectionRecord& record) {
    // Every record written goes through here, a million times in an import of a million rows.
    RecordBytes bytes;
    // Fills bytes 0 to 110. The array starts uninitialised, so these texts and the two numbers
    // below must together cover every byte.
    PutTexts(record, bytes.data(), std::make_index_sequence<kTextFieldCount>{});
    // The unsigned form makes the shift plain: -2 becomes 0xFFFE and is stored as FE FF.
    auto inventory = static_cast<std::uint16_t>(record.inventoryNo);
    bytes[kInventoryOffset] = static_cast<std::uint8_t>(inventory & 0xFF);
    bytes[kInventoryOffset + 1] = static_cast<std::uint8_t>(inventory >> 8);
    // Keeps the float's bits instead of converting its value: 1.0 is 0x3F800000, stored as 00 00
    // 80 3F.
    auto price = std::bit_cast<std::uint32_t>(record.price);
    for (int i = 0; i < 4; ++i)
        bytes[kPriceOffset + i] = static_cast<std::uint8_t>(price >> (8 * i));
    return bytes;
}

CollectionRecord DecodeRecord(const RecordBytes& bytes) {
    CollectionRecord record;
    DecodeRecord(bytes, record);
    return record;
}

void DecodeRecord(const RecordBytes& bytes, CollectionRecord& record) {
    // The loop stays within 1 to 8, so TextField never gives null here. Padding is kept in the
    // strings.
    for (int field = 1; field <= kTextFieldCount; ++field) {
        TextField(record, field)
            ->assign(reinterpret_cast<const char*>(bytes.data()) + kTextOffsets[field - 1],
                     static_cast<std::size_t>(kTextWidths[field - 1]));
    }
    record.inventoryNo = StoredInventory(bytes.data());
    record.price = StoredPrice(bytes.data());
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "support/raw_records.h"

#include <algorithm>

namespace tally::test {

// Turns collections of encoded records into flat file bytes and back, and writes single fields
// straight into an encoded record, so that tests can hold a file against its expected bytes. Split
// undoes Join as long as the tail is shorter than one record. The setters write in place without
// checking bounds, so an offset plus its length must stay inside the record.
Bytes Join(const Records& records, const Bytes& tail) {
    Bytes bytes;
    for (const RecordBytes& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

Records Split(const Bytes& bytes) {
    Records records(bytes.size() / kRecordLength);
    for (std::size_t i = 0; i < records.size(); ++i)
        std::copy_n(bytes.begin() + static_cast<long>(i * kRecordLength), kRecordLength,
                    records[i].begin());
    return records;
}

Records Normalized(Records records) {
    std::sort(records.begin(), records.end());
    return records;
}

// Record numbers count from 1, so 2 erases index 1; the number must name an existing record.
Records Without(Records records, int recordNo) {
    records.erase(records.begin() + (recordNo - 1));
    return records;
}

Records Encoded(const std::vector<CollectionRecord>& records) {
    Records out;
    for (const CollectionRecord& r : records) out.push_back(EncodeRecord(r));
    return out;
}

void SetText(RecordBytes& r, std::size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), r.begin() + static_cast<long>(at));
}
void SetInventory(RecordBytes& r, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    r[111] = static_cast<std::uint8_t>(bits & 0xFF);
    r[112] = static_cast<std::uint8_t>(bits >> 8);
}
// The low byte goes first: 0x7FC00000 becomes 00 00 C0 7F at offsets 113 to 116.
void SetPriceBits(RecordBytes& r, std::uint32_t bits) {
    for (int i = 0; i < 4; ++i)
        r[static_cast<std::size_t>(113 + i)] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::string Text(const RecordBytes& r, std::size_t at, std::size_t width) {
    return std::string(reinterpret_cast<const char*>(r.data()) + at, width);
}

}  // namespace tally::test

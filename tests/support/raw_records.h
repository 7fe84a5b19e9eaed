// SPDX-License-Identifier: MIT
#pragma once
// Collections as raw bytes, for tests that build odd or damaged files byte by byte and compare
// what is left of them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/record.h"

namespace tally::test {

using Bytes = std::vector<std::uint8_t>;
using Records = std::vector<RecordBytes>;

// The records one after the other, then the tail.
Bytes Join(const Records& records, const Bytes& tail = {});
// The whole records of a file's bytes; a trailing partial record is left out.
Records Split(const Bytes& bytes);
// The same records in a fixed order, so that two files can be compared as sets of records.
Records Normalized(Records records);
Records Without(Records records, int recordNo);
Records Encoded(const std::vector<CollectionRecord>& records);

// Bytes written straight into a record's form, at the offsets of the file format.
void SetText(RecordBytes& r, std::size_t at, const std::string& text);
void SetInventory(RecordBytes& r, std::int16_t value);
void SetPriceBits(RecordBytes& r, std::uint32_t bits);
std::string Text(const RecordBytes& r, std::size_t at, std::size_t width);

}  // namespace tally::test

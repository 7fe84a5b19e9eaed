// SPDX-License-Identifier: MIT
#include "support/fixtures.h"

#include <algorithm>

#include "support/harness.h"

namespace tally::test {

// Turns records into collection files and back through EncodeRecord and DecodeRecord, with no
// header or separator between them, so a record's place in the file follows from its index alone.
// Names lists what a directory holds afterwards.
CollectionRecord MakeRecord(const std::string& name, int inventoryNo, float price) {
    CollectionRecord r;
    SetFieldText(r, 1, name);
    SetFieldText(r, 2, name + " Co");
    SetFieldText(r, 3, "Game");
    SetFieldText(r, 4, "1994");
    SetFieldText(r, 5, "2");
    SetFieldText(r, 6, "3.5");
    SetFieldText(r, 7, "VGA");
    SetFieldText(r, 8, "AdLib");
    r.inventoryNo = static_cast<std::int16_t>(inventoryNo);
    r.price = price;
    return r;
}

void WriteCollection(const std::filesystem::path& file,
                     const std::vector<CollectionRecord>& records) {
    std::vector<std::uint8_t> bytes;
    for (const auto& r : records) {
        RecordBytes b = EncodeRecord(r);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    WriteBytes(file, bytes);
}

std::vector<CollectionRecord> ReadCollection(const std::filesystem::path& file) {
    std::vector<std::uint8_t> bytes = ReadBytes(file);
    std::vector<CollectionRecord> records;
    // Stops when less than a whole record is left: 250 bytes give the records at 0 and 117, and
    // the last 16 bytes are ignored.
    for (std::size_t at = 0; at + kRecordLength <= bytes.size(); at += kRecordLength) {
        RecordBytes b;
        std::copy(bytes.begin() + static_cast<long>(at),
                  bytes.begin() + static_cast<long>(at + kRecordLength), b.begin());
        records.push_back(DecodeRecord(b));
    }
    return records;
}

std::vector<std::string> Names(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so without the sort a comparison with a fixed list
    // could fail on another file system.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tally::test

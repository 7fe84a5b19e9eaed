// SPDX-License-Identifier: MIT
#pragma once
// Small collections made by hand, for tests that start from a file.
#include <filesystem>
#include <string>
#include <vector>

#include "storage/record.h"

namespace tally::test {

// A record with the given name and numbers; the other texts say which record it is.
CollectionRecord MakeRecord(const std::string& name, int inventoryNo = 0, float price = 0);

// Writes the records as a collection file, 117 bytes each.
void WriteCollection(const std::filesystem::path& file,
                     const std::vector<CollectionRecord>& records);
// Reads every whole record of a collection file.
std::vector<CollectionRecord> ReadCollection(const std::filesystem::path& file);

// The names in a directory, sorted, so that a test sees what an operation left beside a file.
std::vector<std::string> Names(const std::filesystem::path& directory = ".");

}  // namespace tally::test

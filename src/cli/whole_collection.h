// SPDX-License-Identifier: MIT
#pragma once
// Every record of a collection in memory, for the commands that look at all of them at once.
#include <ostream>
#include <string>
#include <vector>

#include "storage/record.h"

namespace tally {

class CollectionReader;

// "5 bytes after record 3 are a partial record" (one byte "is"), for a reader whose collection
// ends with one.
std::string PartialRecordNote(const CollectionReader& reader);

// Throws ServiceError when it cannot be read; says on `err` (as `command`) when bytes after the
// last record are a partial one, which is left out.
std::vector<CollectionRecord> ReadWholeCollection(const std::string& path, const char* command,
                                                  std::ostream& err);

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// Every record of a collection in memory, for the commands that look at all of them at once.
#include <ostream>
#include <string>
#include <vector>

#include "storage/record.h"

namespace tally {

// Throws ServiceError when it cannot be read; says on `err` (as `command`) when bytes after the
// last record are a partial one, which is left out.
std::vector<CollectionRecord> ReadWholeCollection(const std::string& path, const char* command,
                                                  std::ostream& err);

}  // namespace tally

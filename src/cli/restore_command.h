// SPDX-License-Identifier: MIT
#pragma once
// tallybook restore COLLECTION [--force]
#include <ostream>
#include <string>

namespace tally {

// Puts COLLECTION.BAK back in place, the current version becoming the backup. Throws when there
// is no backup fit to put back or another Tallybook has the collection open, for the command
// line to report; 1 (with the reason on `err`) when, unless `force`, the file at the name does
// not look like a collection.
int RunRestore(const std::string& collection, std::ostream& err, bool force = false);

}  // namespace tally

#pragma once
// tallybook restore COLLECTION
#include <ostream>
#include <string>

namespace tally {

// Puts COLLECTION.BAK back in place, the current version becoming the backup. Throws when there
// is no backup or another Tallybook has the collection open, for the command line to report.
int RunRestore(const std::string& collection, std::ostream& err);

}  // namespace tally

#pragma once
// tallybook restore COLLECTION
#include <ostream>
#include <string>

namespace tally {

// Puts COLLECTION.BAK back in place, the current version becoming the backup. The exit status:
// 0, or 1 when there is no backup or another Tallybook has the collection open.
int RunRestore(const std::string& collection, std::ostream& err);

}  // namespace tally

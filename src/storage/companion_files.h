// SPDX-License-Identifier: MIT
#pragma once
// The files kept beside a collection (its backup, its lock, the new version of a save under
// way), known by what they are, so that nothing else is written into them: a listing appended
// to the backup would be restored one day as records.
#include <optional>
#include <string>

namespace tally {

// What `name` is to the collection at `collection`: "the collection itself", "the collection's
// backup", "the collection's lock" or "a file a save of the collection is writing", by the file
// it leads to or, for one not there yet, by its name; nothing for any other file.
std::optional<std::string> CompanionRole(const std::string& name, const std::string& collection);

}  // namespace tally

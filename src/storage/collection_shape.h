// SPDX-License-Identifier: MIT
#pragma once
// Whether a file is plainly something other than a collection, before a command writes into it.
#include <optional>
#include <string>

namespace tally {

// Why the regular file open at `fd` is plainly no collection, or nothing when it may be one: a
// length that is no whole number of records, or a line end among the texts of its first
// records, as a text file has and no record written by this program does.
std::optional<std::string> NotACollection(int fd);

}  // namespace tally

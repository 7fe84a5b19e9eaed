// SPDX-License-Identifier: MIT
#pragma once
// tallybook check COLLECTION
#include <ostream>
#include <string>

namespace tally {

// Reads the collection without changing it and reports, one line each, a trailing partial
// record, a price that is not a number or is infinite and control characters in a text, then
// the record count and the total price. The exit status: 0 when nothing is wrong, else 1; a
// collection that cannot be read throws, for the command line to report.
int RunCheck(const std::string& collection, std::ostream& out);

}  // namespace tally

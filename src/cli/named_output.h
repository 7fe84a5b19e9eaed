// SPDX-License-Identifier: MIT
#pragma once
// Where a file named after --output goes. The rule of every output of the command line: a name
// that leads to a device the user names (/dev/null, a printer's device) or one of the system's
// names of the standard streams (/dev/stdout, /dev/fd/N) is written to in place; a regular file, or
// nothing yet, is written anew beside it and renamed into place (ReplacingOutput); a FIFO or a
// socket anywhere else is refused at once, never waited on; and another user's link in a shared
// directory is refused as the collection's writers refuse it.
#include <string>

namespace tally {

enum class OutputPlace { Replaced, InPlace };

// Throws ServiceError for a name refused by the rule.
OutputPlace PlaceOfOutput(const std::string& path);

}  // namespace tally

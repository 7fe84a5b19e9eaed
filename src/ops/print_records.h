// SPDX-License-Identifier: MIT
#pragma once
#include "ops/program.h"

namespace tally {

// Asks for a collection and prints every record of it, two columns to a sheet.
void PrintRecords(Program& p);

// The listing of the open collection (file 1) to the printer, two columns to a sheet, and the
// end of the job; what Print Records sends once the printer message is answered. A listing
// that lasts shows its progress, and Esc stops it with OperationCancelled (kit/progress.h).
void PrintListing(Program& p);

}  // namespace tally

#pragma once
#include "ops/program.h"

namespace tally {

// Asks for a collection and prints every record of it, two columns to a sheet.
void PrintRecords(Program& p);

}  // namespace tally

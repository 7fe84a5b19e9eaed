#pragma once
#include "ops/program.h"

namespace tally {

// The Delete Records menu: one record by number, or all of them.
void DeleteRecords(Program& p);

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
#include <string>

#include "ops/program.h"

namespace tally {

// Browses the records whose field `searchField` (1 to 10) begins with searchText, or every
// record for field 0, beside the total of their prices.
void ViewRecords(Program& p, int searchField, const std::string& searchText);

// The sum of the prices of all records, in record order, in single precision.
float TotalPrice(Program& p);

}  // namespace tally

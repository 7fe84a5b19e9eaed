// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

#include "kit/kit.h"

namespace tally {

// How an operation on the open collection begins: the record count taken afresh, the work area
// repainted and the cursor hidden. An empty collection gets the "No Records" box (one key) and
// the answer 0.
std::int64_t StartRecordScreen(Kit& k);

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// The terminal's own sequences for the keys of the key table, as its terminfo entry has them.
#include <vector>

#include "machine/input_decoder.h"

namespace tally {

// For every row of the key table with a capability the loaded entry has, in the table's order.
std::vector<InputDecoder::KeyBinding> TerminfoKeyBindings();

}  // namespace tally

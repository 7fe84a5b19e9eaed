// SPDX-License-Identifier: MIT
#pragma once
// The terminal's own sequences for the keys of the key table, as its terminfo entry has them.
#include <vector>

#include "machine/input_decoder.h"

namespace tally {

// For every capability of the key table's rows (TerminfoKeys) that the loaded entry has, in
// that order.
std::vector<InputDecoder::KeyBinding> TerminfoKeyBindings();

}  // namespace tally

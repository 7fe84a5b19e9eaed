// SPDX-License-Identifier: MIT
#pragma once
// CSV read through libcsv: quotes as RFC 4180 has them, a leading space part of its text.
#include <functional>
#include <istream>

#include "exchange/exchange_reader.h"

namespace tally {

// Reads every row of a CSV file; see ReadExchange.
void ReadCsv(std::istream& in, ImportProblems& problems,
             const std::function<void(const ImportRow&)>& emit);

}  // namespace tally

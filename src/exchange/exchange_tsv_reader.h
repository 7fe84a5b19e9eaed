// SPDX-License-Identifier: MIT
#pragma once
// TSV: a row a line, a field that starts with a quote read as quoted (quotes doubled inside),
// any other as it stands.
#include <functional>
#include <istream>

#include "exchange/exchange_reader.h"

namespace tally {

// Reads every row of a TSV file; see ReadExchange.
void ReadTsv(std::istream& in, ImportProblems& problems,
             const std::function<void(const ImportRow&)>& emit);

}  // namespace tally

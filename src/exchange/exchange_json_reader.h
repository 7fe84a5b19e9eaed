// SPDX-License-Identifier: MIT
#pragma once
// JSON (an array of objects) and JSON Lines (an object a line), read through nlohmann's SAX
// parser so that no document is held whole.
#include <functional>
#include <istream>

#include "exchange/exchange_reader.h"

namespace tally {

// Reads every row of a JSON file; see ReadExchange.
void ReadJson(std::istream& in, ImportProblems& problems,
              const std::function<void(const ImportRow&)>& emit);
// Reads every row of a JSON Lines file, each line on its own; see ReadExchange.
void ReadJsonLines(std::istream& in, ImportProblems& problems,
                   const std::function<void(const ImportRow&)>& emit);

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// tallybook stats COLLECTION [--by FIELD] [--format table|csv|tsv|json]
#include <optional>
#include <ostream>
#include <string>

#include "cli/output_terminal.h"
#include "exchange/exchange_format.h"
#include "reports/collection_stats.h"

namespace tally {

struct StatsOptions {
    std::string collection;
    std::optional<StatsGrouping> by;
    std::optional<ExchangeFormat> format;  // none: the table with bars
    OutputTerminal terminal;               // what the table fits
};

// The exit status: 0; throws when the collection cannot be read.
int RunStats(const StatsOptions& options, std::ostream& out, std::ostream& err);

// The table: the summary line, then per group its count and value, each with a bar.
std::string StatsTable(const CollectionStats& stats, std::optional<StatsGrouping> by,
                       const OutputTerminal& terminal);

}  // namespace tally

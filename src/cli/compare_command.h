// SPDX-License-Identifier: MIT
#pragma once
// tallybook compare COLLECTION LIST [--only owned|near|missing|extra|duplicates|demos]
//                                   [--format table|csv|tsv|json]
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_format.h"

namespace tally {

enum class CompareSection { Owned, Near, Missing, Extra, Duplicates, Demos };

// "owned", "near", "missing", "extra", "duplicates", "demos", any case.
std::optional<CompareSection> ParseCompareSection(std::string_view name);
// Those names in that order, for the usage and the option check.
std::vector<std::string> CompareSectionNames();

struct CompareOptions {
    std::string collection;
    std::string list;                      // "-": the standard input
    std::optional<CompareSection> only;    // none: every part
    std::optional<ExchangeFormat> format;  // none: the table
};

// The exit status: 0 when it ran (the counts are the answer), 1 when the list cannot be read or
// is not a well-formed datafile; throws when the collection cannot be read.
int RunCompare(const CompareOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tally

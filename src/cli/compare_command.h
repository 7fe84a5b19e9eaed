// SPDX-License-Identifier: MIT
#pragma once
// tallybook compare COLLECTION LIST [--only owned|missing|extra|duplicates]
//                                   [--format table|csv|tsv|json]
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exchange_format.h"

namespace tally {

enum class CompareSection { Owned, Missing, Extra, Duplicates };

// "owned", "missing", "extra", "duplicates", any case.
std::optional<CompareSection> ParseCompareSection(std::string_view name);
// Those names in that order, for the usage and the option check.
std::vector<std::string> CompareSectionNames();

struct CompareOptions {
    std::string collection;
    std::string list;
    std::optional<CompareSection> only;    // none: all four
    std::optional<ExchangeFormat> format;  // none: the table
};

// The exit status: 0 when it ran (the counts are the answer), 1 when the list cannot be read or
// is not a well-formed datafile; throws when the collection cannot be read.
int RunCompare(const CompareOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tally

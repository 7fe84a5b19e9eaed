// SPDX-License-Identifier: MIT
#pragma once
// tallybook find COLLECTION TEXT [--field FIELD] [--format table|csv|tsv|json]
#include <optional>
#include <ostream>
#include <string>

#include "exchange/exchange_format.h"

namespace tally {

struct FindOptions {
    std::string collection;
    std::string text;
    // A column (see ColumnName); nothing searches every field.
    std::optional<int> column;
    // Nothing: the aligned table.
    std::optional<ExchangeFormat> format;
};

// The search text as code page 437 folded by find's case rule (every letter with both cases,
// search/case_fold.h), or nothing when a character has no form there.
std::optional<std::string> FoldedNeedle(const std::string& utf8);

// The exit status: 0 with matches, 1 with none; a collection that cannot be read throws, for
// the command line to report.
int RunFind(const FindOptions& options, std::ostream& out);

}  // namespace tally

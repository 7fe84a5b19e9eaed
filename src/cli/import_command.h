// SPDX-License-Identifier: MIT
#pragma once
// tallybook import COLLECTION FILE [--append | --replace | --update] [--format csv|tsv|json]
#include <optional>
#include <ostream>
#include <string>

#include "exchange/exchange_format.h"

namespace tally {

enum class ImportMode { Append, Replace, Update };

struct ImportOptions {
    std::string collection;
    // "-" reads the standard input.
    std::string file;
    ImportMode mode = ImportMode::Append;
    // Nothing: from the file's extension, else csv.
    std::optional<ExchangeFormat> format;
    // Writes into a file that does not look like a collection all the same.
    bool force = false;
    // Whether --append, --replace or --update was given: rows that carry record numbers (as an
    // export's do) are not appended to a collection that has records unless asked for.
    bool modeGiven = false;
};

// All or nothing: every value is checked while the new collection is written beside the old
// one, and only a clean input is put in place. The exit status: 0, or 1 with the problems on
// `err` and the collection as it was.
int RunImport(const ImportOptions& options, std::ostream& err);

}  // namespace tally

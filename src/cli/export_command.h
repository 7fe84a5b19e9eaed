// SPDX-License-Identifier: MIT
#pragma once
// tallybook export COLLECTION [--format FORMAT] [--output FILE] [--bom] [--title TEXT]
#include <ostream>
#include <string>

#include "exchange/exchange_format.h"

namespace tally {

struct ExportOptions {
    std::string collection;
    ExchangeFormat format = ExchangeFormat::Csv;
    // Empty or "-": stdout.
    std::string output;
    // A UTF-8 byte-order mark first (csv and tsv).
    bool byteOrderMark = false;
    // The web page's title; empty: the collection's name without its extension.
    std::string title;
};

// The exit status: 0, or 1 when the output file cannot be written; a collection that cannot be
// read throws, for the command line to report.
int RunExport(const ExportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tally

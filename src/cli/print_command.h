// SPDX-License-Identifier: MIT
#pragma once
// tallybook print COLLECTION [--output FILE] [--charset cp437|utf-8]
#include <optional>
#include <ostream>
#include <string>

#include "machine/printer.h"

namespace tally {

struct PrintOptions {
    std::string collection;
    // Nothing: the printer as the menu uses it (TALLYBOOK_PRINTER); "-": stdout.
    std::optional<std::string> output;
    // Nothing: TALLYBOOK_PRINTER_CHARSET, else UTF-8 for a command and stdout, code page 437
    // for a file or a device.
    std::optional<PrinterCharset> charset;
};

// The listing of Print Records, made by the same procedure. The exit status: 0; throws when the
// collection cannot be read or the printer fails, for the command line to report.
int RunPrint(const PrintOptions& options, std::ostream& err);

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "cli/print_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "machine/clock.h"
#include "machine/files.h"
#include "machine/machine.h"
#include "machine/null_terminal.h"
#include "machine/service_error.h"
#include "ops/print_records.h"
#include "ops/program.h"
#include "storage/collection_file.h"
#include "storage/collection_reader.h"

namespace tally {

int RunPrint(const PrintOptions& options, std::ostream& err) {
    NullTerminal terminal;
    SystemClock clock;
    MouseDriver mouse;
    Machine machine(terminal, clock, mouse);
    Program p(machine);
    machine.files.OpenReadOnly(options.collection, kCollectionFile, kRecordLength);
    p.collectionName = options.collection;
    if (RecordCount(p) == 0) {
        err << "tallybook print: " << options.collection << ": No Records\n";
        return 0;
    }
    std::optional<PrinterCharset> charset = options.charset;
    if (options.output && *options.output == "-") {
        machine.printer.SetDestination("/dev/stdout");
        if (!charset) charset = CharsetSetting().value_or(PrinterCharset::Utf8);
    } else if (options.output) {
        // A file named on the command line is written anew, as export does; the printer
        // itself appends, as a device takes it.
        if (IsSameFile(*options.output, options.collection)) {
            throw ServiceError(*options.output + " is the collection itself");
        }
        struct stat info {};
        if (::stat(options.output->c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::truncate(options.output->c_str(), 0) != 0) {
            throw ServiceError(FileErrorMessage(errno, *options.output));
        }
        // A name that starts with "|" is still a file here, never a command.
        machine.printer.SetDestination((*options.output)[0] == '|' ? "./" + *options.output
                                                                   : *options.output);
    }
    machine.printer.SetCharset(charset);
    PrintListing(p);
    return 0;
}

}  // namespace tally

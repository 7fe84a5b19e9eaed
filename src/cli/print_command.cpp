// SPDX-License-Identifier: MIT
#include "cli/print_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "cli/named_output.h"
#include "cli/replacing_output.h"
#include "machine/clock.h"
#include "machine/files.h"
#include "machine/machine.h"
#include "machine/null_terminal.h"
#include "machine/service_error.h"
#include "machine/visible_text.h"
#include "ops/print_records.h"
#include "ops/program.h"
#include "storage/collection_file.h"
#include "storage/collection_path.h"
#include "storage/collection_reader.h"
#include "storage/companion_files.h"

namespace tally {

int RunPrint(const PrintOptions& options, std::ostream& err) {
    NullTerminal terminal;
    SystemClock clock;
    MouseDriver mouse;
    Machine machine(terminal, clock, mouse);
    Program p(machine);
    // The collection's name is followed as the readers follow it; another user's link in a
    // shared directory is refused.
    machine.files.OpenReadOnly(ResolvedCollectionPath(options.collection), kCollectionFile,
                               kRecordLength);
    p.collectionName = options.collection;
    if (RecordCount(p) == 0) {
        err << "tallybook print: " << VisibleText(options.collection) << ": No Records\n";
        return 0;
    }
    std::optional<PrinterCharset> charset = options.charset;
    std::optional<ReplacingOutput> file;
    if (options.output && *options.output == "-") {
        machine.printer.SetDestination("/dev/stdout");
        if (!charset) charset = CharsetSetting().value_or(PrinterCharset::Utf8);
    } else if (options.output) {
        const std::string& output = *options.output;
        if (const std::optional<std::string> role = CompanionRole(output, options.collection)) {
            throw ServiceError(output + " is " + *role);
        }
        // A name that starts with "|" is still a file here, never a command.
        const auto asFile = [](const std::string& name) {
            return name[0] == '|' ? "./" + name : name;
        };
        if (PlaceOfOutput(output) == OutputPlace::InPlace) {
            machine.printer.SetDestination(asFile(output));  // a device takes it as it comes
        } else {
            // A file is written anew beside the name and put in its place whole, as export's.
            file.emplace(output);
            machine.printer.SetDestination(asFile(file->newFileName()));
        }
    }
    machine.printer.SetCharset(charset);
    if (!file) {
        PrintListing(p);
        return 0;
    }
    try {
        PrintListing(p);
    } catch (const ServiceError& error) {
        // The printer names the file it wrote, the new one beside the name asked for.
        std::string what = error.what();
        const std::string written = VisibleText(file->newFileName());
        for (std::size_t at = what.find(written); at != std::string::npos;
             at = what.find(written, at + 1))
            what.replace(at, written.size(), VisibleText(*options.output));
        throw ServiceError(what);
    }
    file->Commit();
    return 0;
}

}  // namespace tally

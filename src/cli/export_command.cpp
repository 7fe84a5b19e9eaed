// SPDX-License-Identifier: MIT
#include "cli/export_command.h"

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>

#include "cli/html_page.h"
#include "cli/named_output.h"
#include "cli/partial_record.h"
#include "cli/progress_line.h"
#include "cli/replacing_output.h"
#include "exchange/exchange_writer.h"
#include "machine/files.h"
#include "machine/service_error.h"
#include "machine/visible_text.h"
#include "storage/collection_reader.h"
#include "storage/companion_files.h"

namespace tally {

namespace {

// Now, in local time, as the page says when it was made.
std::string MadeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

void WriteAll(const ExportOptions& options, std::ostream& to, std::ostream& err) {
    const std::string& collection = options.collection;
    if (options.format == ExchangeFormat::Html) {
        HtmlPageOptions page;
        page.title = options.title.empty() ? std::filesystem::path(collection).stem().string()
                                           : options.title;
        if (page.title.empty()) page.title = std::filesystem::path(collection).filename().string();
        // A name's control characters and bytes that are not UTF-8 are shown escaped, as in a
        // message: the page may be read on a terminal, and its title is UTF-8.
        page.title = VisibleText(page.title);
        page.made = MadeText();
        WriteHtmlPage(collection, page, to, err);
        return;
    }
    CollectionReader reader(collection);
    if (reader.partialBytes() > 0) {
        err << "tallybook export: " << VisibleText(collection) << ": the "
            << PartialRecordNote(reader) << ", not exported\n";
    }
    ExchangeWriter writer(options.format, to);
    if (options.byteOrderMark) writer.ByteOrderMark();
    writer.Begin();
    ProgressLine progress("tallybook export", static_cast<std::uint64_t>(reader.count()),
                          "records");
    const std::uint8_t* run = nullptr;
    std::int64_t count = 0;
    while (reader.NextRun(run, count)) {
        const std::int64_t first = reader.recordNo() - count + 1;
        for (std::int64_t i = 0; i < count; ++i)
            writer.Row(first + i, run + static_cast<std::size_t>(i) * kRecordLength);
        progress.Update(static_cast<std::uint64_t>(reader.recordNo()));
    }
    progress.Done();
    writer.End();
}

}  // namespace

int RunExport(const ExportOptions& options, std::ostream& out, std::ostream& err) {
    if (options.output.empty() || options.output == "-") {
        // The command line checks what reached the standard output.
        WriteAll(options, out, err);
        return 0;
    }
    // Read first, so that a collection that cannot be read leaves the output alone.
    { CollectionReader check(options.collection); }
    if (const std::optional<std::string> role = CompanionRole(options.output, options.collection)) {
        err << "tallybook export: " << VisibleText(options.output) << " is " << *role << '\n';
        return 1;
    }
    if (PlaceOfOutput(options.output) == OutputPlace::InPlace) {
        // A device takes the text as it comes; there is nothing beside it to write first.
        std::ofstream device(options.output, std::ios::binary | std::ios::app);
        if (!device) throw ServiceError(FileErrorMessage(errno, options.output));
        errno = 0;
        WriteAll(options, device, err);
        device.flush();
        // A full device says so (/dev/full, a full disk's partition); any other failure is one
        // of the device.
        if (!device)
            throw ServiceError(
                FileErrorMessage(errno == ENOSPC || errno == EDQUOT ? errno : EIO, options.output));
        return 0;
    }
    // Written beside the output and put in its place whole, as a collection is.
    ReplacingOutput file(options.output);
    WriteAll(options, file.stream(), err);
    file.Commit();
    return 0;
}

}  // namespace tally

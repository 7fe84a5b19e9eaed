// SPDX-License-Identifier: MIT
#include "cli/subcommand_registry.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/check_command.h"
#include "cli/compare_command.h"
#include "cli/export_command.h"
#include "cli/find_command.h"
#include "cli/import_command.h"
#include "cli/print_command.h"
#include "cli/restore_command.h"
#include "cli/stats_command.h"
#include "cli/usage_errors.h"
#include "exchange/exchange_values.h"

namespace tally {

namespace {

// Builds the table of the command line's subcommands and finds one by name. An entry holds a name,
// its usage, a summary and a set-up function, which declares the arguments on a CLI::App and
// returns the function that runs the command. CLI11 fills the declared variables as it parses, so
// set-up, parse and run must follow in that order. The variables live in shared pointers captured
// by the run function, so they outlast the set-up. Choices typed as text are checked during the
// parse and turned into the command's own values at the run.
std::vector<std::string> ColumnNames() {
    std::vector<std::string> names;
    for (int c = 0; c < kColumnCount; ++c) names.emplace_back(ColumnName(c));
    return names;
}

// Whether --bom and --title fit depends on the format as well, so the run function judges them
// once the whole line is parsed.
Subcommand Export() {
    return {
        "export",
        "COLLECTION [-f " + ExchangeFormatNames("|") + "] [-o FILE] [--bom] [--title TEXT]",
        "every record as text, to stdout unless --output", [](CLI::App& app) -> SubcommandRun {
            auto options = std::make_shared<ExportOptions>();
            // The default is the first entry of the format table, and the help below quotes it
            // from here, so a new order of that table changes both.
            auto format = std::make_shared<std::string>(ExchangeFormats().front().name);
            app.add_option("COLLECTION", options->collection, "The collection file")->required();
            app.add_option("-f,--format", *format,
                           ExchangeFormatNames(", ") + " (default " + *format +
                               "); html is one web page: the counts, the value and charts by "
                               "type and by year, then every record to sort and filter")
                ->check(OneOf(ExchangeFormatNameList(FormatUse::Export)));
            app.add_option("-o,--output", options->output, "The file to write (- is stdout)");
            app.add_flag("--bom", options->byteOrderMark,
                         "A UTF-8 byte-order mark first, for spreadsheets (csv and tsv)");
            // Kept so that the run can ask whether --title was given. The option belongs to the
            // app, which must therefore still exist when the command runs.
            CLI::Option* title = app.add_option(
                "--title", options->title,
                "The web page's title (html; default the collection's name without its "
                "extension)");
            // The pointers are captured by value: each copy shares ownership of the variables that
            // the options write into.
            return [options, format, title](std::ostream& out, std::ostream& err) {
                // Dereferenced without a test, because the check has let through only export
                // names; each of them must therefore be known to ParseExchangeFormat.
                options->format = *ParseExchangeFormat(*format);
                const bool table = options->format == ExchangeFormat::Csv ||
                                   options->format == ExchangeFormat::Tsv;
                if (options->byteOrderMark && !table) {
                    // JSON readers refuse a byte-order mark.
                    err << "tallybook export: --bom is for csv and tsv; see tallybook export "
                           "--help\n";
                    // Returns before RunExport, so a refused combination writes no output.
                    return 2;
                }
                // Asks the count and not the text, so an empty title given with another format is
                // refused as well.
                if (title->count() > 0 && options->format != ExchangeFormat::Html) {
                    err << "tallybook export: --title is for html; see tallybook export --help\n";
                    return 2;
                }
                return RunExport(*options, out, err);
            };
        }};
}

// Three flags choose the mode, and at most one of them may be given; with none, the rows are
// appended.
Subcommand Import() {
    return {
        "import",
        "COLLECTION FILE [--append | --replace | --update] [-f " +
            ExchangeFormatNames("|", FormatUse::Import) + "] [--force]",
        "rows into the collection, all or nothing (default --append)",
        [](CLI::App& app) -> SubcommandRun {
            auto options = std::make_shared<ImportOptions>();
            // Starts empty, which the run takes to mean that no format was named.
            auto format = std::make_shared<std::string>();
            auto replace = std::make_shared<bool>(false);
            auto update = std::make_shared<bool>(false);
            app.add_option("COLLECTION", options->collection, "The collection file")->required();
            app.add_option("FILE", options->file, "The rows to read (- is stdin)")->required();
            // Declared without a variable of its own: appending is the default, so all the run
            // needs to know is whether the flag was given.
            CLI::Option* append =
                app.add_flag("--append")
                    ->description(
                        "Adds every row as a new record (the default; rows that carry record "
                        "numbers need it or --update to go into a collection that has records)");
            CLI::Option* replaceFlag =
                app.add_flag("--replace", *replace, "Makes the collection hold exactly the rows");
            CLI::Option* updateFlag = app.add_flag(
                "--update", *update,
                "In each record a row numbers, changes the columns the file has and keeps the "
                "others (give every column to replace whole records); appends rows without a "
                "number");
            // The call returns the option it was made on, so this chain ties --append to both of
            // the others; the next line adds the remaining pair. CLI11 then refuses two of them
            // together while parsing.
            append->excludes(replaceFlag)->excludes(updateFlag);
            replaceFlag->excludes(updateFlag);
            app.add_flag("--force", options->force,
                         "Writes into a file that does not look like a collection all the same");
            app.add_option("-f,--format", *format,
                           ExchangeFormatNames(", ", FormatUse::Import) +
                               " (default: from FILE's extension, else csv)")
                ->check(OneOf(ExchangeFormatNameList(FormatUse::Import)));
            return [options, format, replace, update, append](std::ostream&, std::ostream& err) {
                // An option converts to true when it was on the command line. This tells an
                // explicit --append from no flag at all, although the mode is the same in both
                // cases.
                options->modeGiven = *append || *replace || *update;
                // With --append or no flag neither line applies, and the mode keeps the value that
                // ImportOptions starts with.
                if (*replace) options->mode = ImportMode::Replace;
                if (*update) options->mode = ImportMode::Update;
                // Left unset when no format was named, so that RunImport can go by the file's
                // extension.
                if (!format->empty()) options->format = ParseExchangeFormat(*format);
                return RunImport(*options, err);
            };
        }};
}

// The search goes over one column when --field names it; otherwise the column stays unset.
Subcommand Find() {
    return {
        "find",
        "COLLECTION TEXT [--field FIELD] [-f table|" + ExchangeFormatNames("|", FormatUse::Find) +
            "]",
        "the records with TEXT in a field, ignoring case", [](CLI::App& app) -> SubcommandRun {
            auto options = std::make_shared<FindOptions>();
            auto field = std::make_shared<std::string>();
            auto format = std::make_shared<std::string>("table");
            app.add_option("COLLECTION", options->collection, "The collection file")->required();
            app.add_option("TEXT", options->text, "The text to look for")->required();
            // The check takes its names from the column table, so a new column can be searched
            // without a change here.
            app.add_option("--field", *field, "Only this column")->check(OneOf(ColumnNames()));
            std::vector<std::string> formats = ExchangeFormatNameList(FormatUse::Find);
            // The table is not an exchange format and is missing from that list, so it is added
            // for the check; without it the option would refuse its own default.
            formats.insert(formats.begin(), "table");
            app.add_option("-f,--format", *format,
                           "table (default: aligned columns and a total), " +
                               ExchangeFormatNames(", ", FormatUse::Find))
                ->check(OneOf(formats));
            return [options, field, format](std::ostream& out, std::ostream&) {
                if (!field->empty()) options->column = FindColumn(*field);
                // Assigned as an optional, unlike in export: "table" names no exchange format, so
                // the value may be empty here.
                options->format = ParseExchangeFormat(*format);
                return RunFind(*options, out);
            };
        }};
}

Subcommand Check() {
    return {"check", "COLLECTION", "reports what is damaged or odd, changing nothing",
            [](CLI::App& app) -> SubcommandRun {
                // One argument needs no options struct; a shared string is enough, and it is
                // filled by the parse before the run reads it.
                auto collection = std::make_shared<std::string>();
                app.add_option("COLLECTION", *collection, "The collection file")->required();
                return [collection](std::ostream& out, std::ostream&) {
                    return RunCheck(*collection, out);
                };
            }};
}

// The output and the character set are optional in PrintOptions, so they are parsed into plain
// strings first and copied over only when given.
Subcommand Print() {
    return {
        "print", "COLLECTION [-o FILE] [--charset cp437|utf-8]",
        "the listing of Print Records (--output - is stdout)", [](CLI::App& app) -> SubcommandRun {
            auto options = std::make_shared<PrintOptions>();
            auto output = std::make_shared<std::string>();
            auto charset = std::make_shared<std::string>();
            app.add_option("COLLECTION", options->collection, "The collection file")->required();
            CLI::Option* outputOption = app.add_option(
                "-o,--output", *output, "The file to write (- is stdout); default the printer");
            // Both spellings of UTF-8 are accepted, though the help shows one.
            app.add_option("--charset", *charset, "cp437 or utf-8")
                ->check(OneOf({"cp437", "utf-8", "utf8"}));
            // The output stream is left unnamed because RunPrint does not use it: for "-" it
            // points the printer at /dev/stdout.
            return [options, output, charset, outputOption](std::ostream&, std::ostream& err) {
                // Tests the option and not the text, so an empty name counts as an output that was
                // asked for and does not fall back to the printer.
                if (*outputOption) options->output = *output;
                if (!charset->empty()) options->charset = ParsePrinterCharset(*charset);
                return RunPrint(*options, err);
            };
        }};
}

// The exit status is RunRestore's own: 0 after the swap, 1 when it declines because the file does
// not look like a collection.
Subcommand Restore() {
    return {"restore", "COLLECTION [--force]",
            "puts COLLECTION.BAK back; the current version becomes it",
            [](CLI::App& app) -> SubcommandRun {
                auto collection = std::make_shared<std::string>();
                // Stays false without the flag, and RunRestore then looks at the file before it
                // replaces it.
                auto force = std::make_shared<bool>(false);
                app.add_option("COLLECTION", *collection, "The collection file")->required();
                app.add_flag("--force", *force,
                             "Restores over a file that does not look like a collection");
                return [collection, force](std::ostream&, std::ostream& err) {
                    return RunRestore(*collection, err, *force);
                };
            }};
}

// The formats of the reports of compare and stats: a table for people, or rows for scripts.
const std::vector<std::string> kReportFormats = {"table", "csv", "tsv", "json"};

// Names joined by `separator`, the last two by `last` ("a, b or c").
std::string Joined(const std::vector<std::string>& names, std::string_view separator,
                   std::string_view last) {
    std::string joined;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Of three names, the second is preceded by `separator` and the third by `last`. A single
        // name gets neither, and an empty list gives an empty string.
        if (i > 0) joined += i + 1 == names.size() ? last : separator;
        joined += names[i];
    }
    return joined;
}

// The usage, the help and the checks draw on the same lists of names, so the values offered and
// the values accepted stay alike.
Subcommand Compare() {
    return {
        "compare",
        "COLLECTION LIST [--only " + Joined(CompareSectionNames(), "|", "|") + "] [-f " +
            Joined(kReportFormats, "|", "|") + "]",
        "which titles of a reference list the collection holds, is near and lacks",
        [](CLI::App& app) -> SubcommandRun {
            auto options = std::make_shared<CompareOptions>();
            auto only = std::make_shared<std::string>();
            auto format = std::make_shared<std::string>("table");
            app.add_option("COLLECTION", options->collection, "The collection file")->required();
            app.add_option("LIST", options->list,
                           "The reference list, an XML or text datafile; - reads the standard "
                           "input")
                ->required();
            app.footer("Example: tallybook compare GAMES.DAT amiga.dat --only missing");
            app.add_option("--only", *only,
                           "One part: owned, near (records near a title, and why), missing, extra "
                           "(records not in the list), duplicates (titles held more than once) or "
                           "demos (entries that are not the product itself)")
                ->check(OneOf(CompareSectionNames()));
            app.add_option("-f,--format", *format,
                           "table (default: the parts and a line of counts), csv, tsv or json")
                ->check(OneOf(kReportFormats));
            return [options, only, format](std::ostream& out, std::ostream& err) {
                // Without --only the section stays unset, so no single part is picked out.
                if (!only->empty()) options->only = ParseCompareSection(*only);
                options->format = ParseExchangeFormat(*format);
                return RunCompare(*options, out, err);
            };
        }};
}

// Grouping is optional: without --by the report covers the collection as a whole.
Subcommand Stats() {
    return {
        "stats", "COLLECTION [--by FIELD] [-f " + Joined(kReportFormats, "|", "|") + "]",
        "the count and the total, mean and median price, by a field's values",
        [](CLI::App& app) -> SubcommandRun {
            auto options = std::make_shared<StatsOptions>();
            auto by = std::make_shared<std::string>();
            auto format = std::make_shared<std::string>("table");
            app.add_option("COLLECTION", options->collection, "The collection file")->required();
            app.footer(
                "Prices are added as the decimals they show as (0.1 + 0.2 is 0.3); the mean is "
                "rounded to the cent, or to the finer places the prices show, and says so.\n"
                "Example: tallybook stats GAMES.DAT --by decade");
            // Help and check both come from StatsGroupingNames, so a new grouping appears in the
            // two together.
            app.add_option("--by", *by, Joined(StatsGroupingNames(), ", ", " or "))
                ->check(OneOf(StatsGroupingNames()));
            app.add_option("-f,--format", *format,
                           "table (default: bars fitted to the terminal), csv, tsv or json")
                ->check(OneOf(kReportFormats));
            return [options, by, format](std::ostream& out, std::ostream& err) {
                if (!by->empty()) options->by = ParseStatsGrouping(*by);
                // For "table" the optional must come back empty, since Report draws the table when
                // no format is set.
                options->format = ParseExchangeFormat(*format);
                // Asked at the run and not at the set-up, because the stream is known only here.
                // The width and character set it finds shape the table; the other formats ignore
                // them.
                options->terminal = DescribeOutput(out);
                return RunStats(*options, out, err);
            };
        }};
}

}  // namespace

// The table is built at the first call and kept for the rest of the program, so the span and
// pointers into it stay good. That first call must come after this file's own constants are set
// up, because Compare and Stats read kReportFormats while they build their usage.
std::span<const Subcommand> Subcommands() {
    // To add a subcommand: its entry here (a function like those above) and its *_command file.
    static const std::vector<Subcommand> table = {Export(), Import(),  Find(),    Check(),
                                                  Print(),  Restore(), Compare(), Stats()};
    return table;
}

const Subcommand* FindSubcommand(std::string_view name) {
    // Iterates by reference because the address of the entry is returned; a copy would be gone
    // when the loop ends.
    for (const Subcommand& sub : Subcommands())
        if (sub.name == name) return &sub;
    // A name has to match exactly, case included; for one that is not in the table the caller gets
    // null and must test for it.
    return nullptr;
}

}  // namespace tally

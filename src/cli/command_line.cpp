#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <array>
#include <optional>

#include "cli/check_command.h"
#include "cli/exchange_values.h"
#include "cli/export_command.h"
#include "cli/find_command.h"
#include "cli/import_command.h"
#include "cli/print_command.h"
#include "cli/restore_command.h"

namespace tally {

namespace {

constexpr std::array<std::string_view, 6> kSubcommands = {"export", "import", "find",
                                                          "check",  "print",  "restore"};

std::vector<std::string> ColumnNames() {
    std::vector<std::string> names;
    for (int c = 0; c < kColumnCount; ++c) names.emplace_back(ColumnName(c));
    return names;
}

// CLI11 names a subcommand's usage by the subcommand alone.
std::string SubcommandHelp(const CLI::App& sub) {
    std::string help = sub.help();
    const std::string bare = "Usage: " + sub.get_name();
    const std::size_t at = help.find(bare);
    if (at != std::string::npos)
        help.replace(at, bare.size(), "Usage: tallybook " + sub.get_name());
    return help;
}

}  // namespace

bool IsSubcommand(std::string_view word) {
    for (std::string_view name : kSubcommands)
        if (word == name) return true;
    return false;
}

std::string TopLevelUsage() {
    return "Usage: tallybook [COLLECTION]\n"
           "       tallybook SUBCOMMAND COLLECTION ... (tallybook SUBCOMMAND --help for each)\n"
           "       tallybook --help | --version\n"
           "\n"
           "With no arguments, keeps a catalogue of a software collection in full-screen menus\n"
           "(80 x 25 terminal); with COLLECTION, the same with that name offered at the prompt.\n"
           "Collections are files of 117-byte records in the current directory or any path you\n"
           "type; the colour scheme is kept in tally24.cfg in the current directory.\n"
           "\n"
           "Subcommands (COLLECTION is a path used exactly as given):\n"
           "  export COLLECTION [--format csv|tsv|json] [--output FILE]\n"
           "                     every record as text, to stdout unless --output\n"
           "  import COLLECTION FILE [--append | --replace | --update] [--format csv|tsv|json]\n"
           "                     rows into the collection, all or nothing (default --append)\n"
           "  find COLLECTION TEXT [--field FIELD] [--format table|csv|tsv|json]\n"
           "                     the records with TEXT in a field, ignoring case\n"
           "  check COLLECTION   reports what is damaged or odd, changing nothing\n"
           "  print COLLECTION [--output FILE] [--charset cp437|utf-8]\n"
           "                     the listing of Print Records (--output - is stdout)\n"
           "  restore COLLECTION puts COLLECTION.BAK back; the current version becomes it\n"
           "\n"
           "Exit status: 0 success, 1 failure (also: check found problems, find found nothing),\n"
           "2 usage error.\n"
           "\n"
           "Environment:\n"
           "  TALLYBOOK_PRINTER  where Print Records sends the listing: \"|command\" pipes it into "
           "a\n"
           "                     command, anything else is a file or device appended to (default "
           "\"|lp\")\n"
           "  TALLYBOOK_PRINTER_CHARSET  cp437 or utf-8: the listing's bytes (default utf-8 for a\n"
           "                     command, cp437 for a file or device)\n"
           "  TALLYBOOK_MOUSE    0 turns the mouse off\n"
           "  NO_COLOR           set and not empty: no colours; the highlight in reverse video\n"
           "  COMSPEC, SHELL     the command interpreter of Shell to DOS (default /bin/sh)\n"
           "\n"
           "Files beside a collection NAME: NAME.BAK, the version before the last delete, sort,\n"
           "import or restore; NAME.LCK, the lock that keeps it to one Tallybook at a time;\n"
           "NAME.PID.TMP, a new version while it is written. The manual page (man tallybook)\n"
           "tells the keys and the rest.\n";
}

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    if (argc >= 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        out << TopLevelUsage();
        return 0;
    }
    CLI::App app("Tallybook's command line", "tallybook");
    app.require_subcommand(1);
    app.set_help_flag("-h,--help", "Print this help and exit");
    const std::vector<std::string> formats = {"csv", "tsv", "json"};

    ExportOptions exportOptions;
    std::string exportFormat = "csv";
    CLI::App* exportCommand = app.add_subcommand(
        "export", "Writes every record, one row each with a header row, to stdout or a file.");
    exportCommand->add_option("COLLECTION", exportOptions.collection, "The collection file")
        ->required();
    exportCommand->add_option("--format", exportFormat, "csv (default), tsv or json")
        ->check(CLI::IsMember(formats, CLI::ignore_case));
    exportCommand->add_option("--output", exportOptions.output, "The file to write (- is stdout)");

    ImportOptions importOptions;
    std::string importFormat;
    CLI::App* importCommand = app.add_subcommand(
        "import", "Reads rows into the collection; any problem leaves it as it was.");
    importCommand->add_option("COLLECTION", importOptions.collection, "The collection file")
        ->required();
    importCommand->add_option("FILE", importOptions.file, "The rows to read (- is stdin)")
        ->required();
    bool appendFlag = false, replaceFlag = false, updateFlag = false;
    CLI::Option* append = importCommand->add_flag("--append", appendFlag,
                                                  "Adds every row as a new record (the default)");
    CLI::Option* replace = importCommand->add_flag("--replace", replaceFlag,
                                                   "Makes the collection hold exactly the rows");
    CLI::Option* update = importCommand->add_flag(
        "--update", updateFlag,
        "Puts each row with a record number in place of that record, appends the rest");
    append->excludes(replace)->excludes(update);
    replace->excludes(update);
    importCommand
        ->add_option("--format", importFormat,
                     "csv, tsv or json (default: from FILE's extension, else csv)")
        ->check(CLI::IsMember(formats, CLI::ignore_case));

    FindOptions findOptions;
    std::string findField;
    std::string findFormat = "table";
    CLI::App* findCommand = app.add_subcommand(
        "find", "Lists the records with TEXT anywhere in a field, ignoring case.");
    findCommand->add_option("COLLECTION", findOptions.collection, "The collection file")
        ->required();
    findCommand->add_option("TEXT", findOptions.text, "The text to look for")->required();
    findCommand->add_option("--field", findField, "Only this column")
        ->check(CLI::IsMember(ColumnNames(), CLI::ignore_case));
    findCommand
        ->add_option("--format", findFormat,
                     "table (default: aligned columns and a total), csv, tsv or json")
        ->check(CLI::IsMember({"table", "csv", "tsv", "json"}, CLI::ignore_case));

    std::string checkCollection;
    CLI::App* checkCommand = app.add_subcommand(
        "check", "Reports partial records, odd prices and control characters; changes nothing.");
    checkCommand->add_option("COLLECTION", checkCollection, "The collection file")->required();

    PrintOptions printOptions;
    std::string printOutput;
    std::string printCharset;
    CLI::App* printCommand = app.add_subcommand(
        "print", "Prints the listing of Print Records, to the printer or a file.");
    printCommand->add_option("COLLECTION", printOptions.collection, "The collection file")
        ->required();
    CLI::Option* output = printCommand->add_option(
        "--output", printOutput, "The file to write (- is stdout); default the printer");
    printCommand->add_option("--charset", printCharset, "cp437 or utf-8")
        ->check(CLI::IsMember({"cp437", "utf-8", "utf8"}, CLI::ignore_case));

    std::string restoreCollection;
    CLI::App* restoreCommand = app.add_subcommand(
        "restore", "Puts COLLECTION.BAK back; the current version becomes the backup.");
    restoreCommand->add_option("COLLECTION", restoreCollection, "The collection file")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // The help of the subcommand asked about, or of all.
        for (CLI::App* sub : app.get_subcommands()) {
            out << SubcommandHelp(*sub);
            return 0;
        }
        out << TopLevelUsage();
        return 0;
    } catch (const CLI::ParseError& error) {
        err << "tallybook: " << error.what() << '\n';
        const std::vector<CLI::App*> chosen = app.get_subcommands();
        err << (chosen.empty() ? TopLevelUsage() : SubcommandHelp(*chosen.front()));
        return 2;
    }

    if (exportCommand->parsed()) {
        exportOptions.format = *ParseExchangeFormat(exportFormat);
        return RunExport(exportOptions, out, err);
    }
    if (importCommand->parsed()) {
        if (replaceFlag) importOptions.mode = ImportMode::Replace;
        if (updateFlag) importOptions.mode = ImportMode::Update;
        if (!importFormat.empty()) importOptions.format = ParseExchangeFormat(importFormat);
        return RunImport(importOptions, err);
    }
    if (findCommand->parsed()) {
        if (!findField.empty()) findOptions.column = FindColumn(findField);
        findOptions.format = ParseExchangeFormat(findFormat);
        return RunFind(findOptions, out, err);
    }
    if (checkCommand->parsed()) return RunCheck(checkCollection, out, err);
    if (printCommand->parsed()) {
        if (*output) printOptions.output = printOutput;
        if (!printCharset.empty()) printOptions.charset = ParsePrinterCharset(printCharset);
        return RunPrint(printOptions, err);
    }
    return RunRestore(restoreCollection, err);
}

}  // namespace tally

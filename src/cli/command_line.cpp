// SPDX-License-Identifier: MIT
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/completion.h"
#include "cli/option_words.h"
#include "cli/subcommand_registry.h"
#include "cli/usage_errors.h"
#include "machine/visible_text.h"

#ifndef TALLYBOOK_VERSION
#error "TALLYBOOK_VERSION is the project's version, given by the build (CMakeLists.txt)"
#endif

namespace tally {

namespace {

// Letters to change, insert, delete or swap to turn one word into the other.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // d[i][j] is the number of edits that turn the first i letters of a into the first j letters
    // of b, so each cell needs only cells filled before it and the answer is the last one.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    // Turning i letters into none takes i deletions, and the row below is the same for insertions.
    // The main loop reads both edges, so they have to be set first.
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            // The three ways to reach this cell: delete a letter of a, insert one of b, or change
            // one into the other, which is free when they are equal.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // Two neighbouring letters that changed places count as one edit, not two: "chekc"
            // against "check" ends with d[3][3] + 1 = 1. The tests for i and j above 1 keep the
            // indexes two back inside the table.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// " (did you mean X?)" for the nearest of `known` within two edits, else nothing.
std::string DidYouMean(std::string_view word, const std::vector<std::string>& known) {
    const std::string* best = nullptr;
    // One above the limit, since only a smaller distance is taken: 0, 1 and 2 pass. On a tie the
    // earlier name stays.
    std::size_t bestDistance = 3;
    for (const std::string& name : known) {
        const std::size_t distance = EditDistance(word, name);
        if (distance < bestDistance) {
            best = &name;
            bestDistance = distance;
        }
    }
    return best ? " (did you mean " + *best + "?)" : "";
}

// "-3" and "-.5" are negative numbers, as CLI11 takes them: values, not options.
bool IsNegativeNumber(const std::string& arg) {
    // A lone "-" is not a number. The casts matter because isdigit is undefined for a negative
    // char, which a byte from 0x80 up can be.
    return arg.size() > 1 && arg[0] == '-' &&
           (std::isdigit(static_cast<unsigned char>(arg[1])) ||
            (arg[1] == '.' && arg.size() > 2 && std::isdigit(static_cast<unsigned char>(arg[2]))));
}

// What CLI11 would take in silence or answer vaguely: an unknown option (with the nearest
// known one), and a value that looks like an option, which is far more often a missing value
// than a file named "--format"; "--output=--format" or a value after "--" says it is meant.
std::optional<std::string> CheckOptionWords(const CLI::App& app,
                                            const std::vector<std::string>& args) {
    // The known options are read from the app itself, so the subcommand must have declared them
    // before this is called.
    const std::vector<OptionWord> words = OptionWords(app);
    std::vector<std::string> known;
    for (const OptionWord& word : words) known.push_back(word.spelling);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Everything after "--" is a plain argument, whatever it looks like.
        if (arg == "--") break;
        if (arg.size() < 2 || arg[0] != '-' || IsNegativeNumber(arg)) continue;
        // A long option is spelled up to its "=", a short one is its first two characters:
        // "--format=csv" is looked up as "--format" and "-oout.csv" as "-o".
        const bool isLong = arg[1] == '-';
        // "--name=value" and "-oVALUE" carry their value.
        const std::string spelling = isLong ? arg.substr(0, arg.find('=')) : arg.substr(0, 2);
        const OptionWord* word = nullptr;
        for (const OptionWord& w : words)
            if (w.spelling == spelling) word = &w;
        if (!word) return "unknown option '" + spelling + "'" + DidYouMean(spelling, known);
        // A long spelling is shorter than its argument only when an "=" was cut off, so
        // "--output=" counts as having its value attached, though an empty one.
        const bool valueAttached = isLong ? spelling.size() < arg.size() : arg.size() > 2;
        // A value option that ends the line passes here and is left for the parser to judge.
        if (!word->takesValue || valueAttached || i + 1 >= args.size()) continue;
        const std::string& value = args[i + 1];
        // A lone "-" and negative numbers are accepted as values; "--output --format" is stopped
        // here.
        if (value.size() > 1 && value[0] == '-' && !IsNegativeNumber(value)) {
            return spelling + " needs a value, not the option " + value + " (write " + spelling +
                   "=" + value + " if that is the value)";
        }
        // Steps over the value, so that a value such as "-5" or "-" is not looked at again as an
        // argument.
        ++i;
    }
    return std::nullopt;
}

// The order is fixed: the subcommand declares its options, the words are checked against them, the
// parser fills in the values, and only then does the command run. Errors before the run give
// status 2, an exception from the run gives 1, and otherwise the command's own status is returned.
int RunSubcommand(const Subcommand& sub, const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err) {
    const std::string label = "tallybook " + std::string(sub.name);
    const std::string seeHelp = "; see " + label + " --help\n";
    CLI::App app(std::string(sub.summary), label);
    app.set_help_flag("-h,--help", "Print this help and exit");
    // Setting up declares the options on the app and hands back the function to call once parsing
    // has succeeded.
    const SubcommandRun run = sub.setUp(app);
    // With help asked for anywhere in the arguments the word check is left out, so that its
    // complaint does not come in place of the help.
    if (std::find(args.begin(), args.end(), "--help") == args.end() &&
        std::find(args.begin(), args.end(), "-h") == args.end()) {
        if (const std::optional<std::string> problem = CheckOptionWords(app, args)) {
            err << label << ": " << VisibleText(*problem) << seeHelp;
            return 2;
        }
    }
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // CLI11's CallForHelp is itself a ParseError, so its handler has to stand first; otherwise
        // a request for help would end as a usage error.
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& error) {
        err << label << ": " << VisibleText(UsageErrorText(error, app)) << seeHelp;
        return 2;
    }
    // The one place a command's failure becomes its message and status.
    try {
        return run(out, err);
    } catch (const std::exception& error) {
        // Names and values from outside are in the message: none of their bytes reach the
        // terminal raw.
        err << label << ": " << VisibleText(error.what()) << '\n';
        return 1;
    }
}

// Keeps the order of the registry, which decides between two names that are equally near to a
// mistyped one.
std::vector<std::string> SubcommandNames() {
    std::vector<std::string> names;
    for (const Subcommand& sub : Subcommands()) names.emplace_back(sub.name);
    return names;
}

// A command that could not write its output has failed, whatever it thought; the last buffer
// is only written here.
int CheckOutput(std::string_view label, int status, std::ostream& out, std::ostream& err) {
    // The reason is known only when this last flush is what failed.
    const bool wasGood = out.good();
    // Cleared because a successful call need not reset errno, and an old value would be reported
    // as the reason.
    errno = 0;
    out.flush();
    // The stream remembers a write that failed earlier, so this catches that as well as a failure
    // of the flush above.
    if (out) return status;
    const int error = wasGood ? errno : 0;
    err << label << ": cannot write to the standard output"
        << (error ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
    // Takes the place of the command's own status, so a command that returned 0 still ends with 1
    // when its output was lost.
    return 1;
}

}  // namespace

// Two or more arguments are for the command line whatever they are. A single one is too when it is
// empty, starts with "-" or names a subcommand, so a collection named like a subcommand is not
// opened by that bare name.
bool IsCommandLine(int argc, const char* const* argv) {
    if (argc < 2) return false;
    const std::string_view first = argv[1];
    return argc > 2 || first.empty() || first[0] == '-' || FindSubcommand(first) != nullptr;
}

// The list of subcommands comes from the registry, so a new one shows up here by itself; the rest
// of the text is fixed and has to be kept in step by hand.
std::string TopLevelUsage() {
    std::string subcommands;
    for (const Subcommand& sub : Subcommands()) {
        std::string line = "  " + std::string(sub.name) + " " + sub.usage;
        constexpr std::size_t kSummaryColumn = 21;
        // Summaries start after 21 columns. A line of 12 characters gets 9 spaces; one of 21 or
        // more has its summary on the next line, indented by 21. At 20 one space still parts the
        // two.
        if (line.size() < kSummaryColumn) {
            line.resize(kSummaryColumn, ' ');
        } else {
            line += "\n" + std::string(kSummaryColumn, ' ');
        }
        subcommands += line + std::string(sub.summary) + "\n";
    }
    return "Usage: tallybook [COLLECTION]\n"
           "       tallybook SUBCOMMAND COLLECTION ... (tallybook SUBCOMMAND --help for each)\n"
           "       tallybook --help | --version\n"
           "\n"
           "With no arguments, keeps a catalogue of a software collection in full-screen menus\n"
           "(80 x 25 terminal); with COLLECTION, the same with that name offered at the prompt.\n"
           "Collections are files of 117-byte records in the current directory or any path you\n"
           "type; the colour scheme is kept in tally24.cfg in the current directory.\n"
           "\n"
           "Subcommands (COLLECTION is a path used exactly as given):\n" +
           subcommands +
           "\n"
           "Exit status: 0 success, 1 failure (also: check found problems, find found nothing),\n"
           "2 usage error.\n"
           "\n"
           "Environment:\n"
           "  TALLYBOOK_PRINTER  where Print Records sends the listing: \"|command\" pipes it into "
           "a\n"
           "                     command, anything else is a file or device appended to (default "
           "\"|lp\"\n"
           "                     with options that make one sheet one page; see the manual)\n"
           "  TALLYBOOK_PRINTER_CHARSET  cp437 or utf-8: the listing's bytes (default utf-8 for a\n"
           "                     command, cp437 for a file or device)\n"
           "  TALLYBOOK_MOUSE    0 turns the mouse off\n"
           "  NO_COLOR           set and not empty: no colours; the highlight in reverse video\n"
           "  COMSPEC, SHELL     the command interpreter of Shell to DOS (default /bin/sh)\n"
           "  ESCDELAY           milliseconds to wait after Esc for the rest of a key's sequence\n"
           "                     (default 250)\n"
           "\n"
           "Files beside a collection NAME: NAME.BAK, the version before the last delete, sort,\n"
           "import or restore; NAME.LCK, the lock that keeps it to one Tallybook at a time;\n"
           "NAME.PID.TMP and NAME.PID.BAK.TMP while a new version is written (check reports\n"
           "those a killed program left; the next open for writing tidies them). The manual\n"
           "page (man tallybook) tells the keys and the rest.\n";
}

// Tries the first argument as help, version, a completion request and a subcommand, in that order,
// and reports it as unknown if it is none of them. Each branch that writes to the output returns
// through CheckOutput, so a full disk or closed pipe becomes status 1.
int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const std::string first = argc >= 2 ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        out << TopLevelUsage();
        return CheckOutput("tallybook", 0, out, err);
    }
    if (first == "--version") {
        // As GNU programs give it: name and version, copyright, the licence and what it means.
        out << "tallybook " << TALLYBOOK_VERSION << "\n"
            << "Copyright (C) 2026 The Tallybook developers\n"
               "License MIT: <https://opensource.org/licenses/MIT>.\n"
               "This is free software: you are free to change and redistribute it.\n"
               "There is NO WARRANTY, to the extent permitted by law.\n";
        return CheckOutput("tallybook", 0, out, err);
    }
    if (first == kCompleteWord || first == kCompleteDescribedWord) {
        Complete(std::vector<std::string>(argv + 2, argv + argc), out,
                 first == kCompleteDescribedWord);
        return CheckOutput("tallybook", 0, out, err);
    }
    if (const Subcommand* sub = FindSubcommand(first)) {
        // With nothing after the subcommand's name both ends of this range are equal and the list
        // is empty.
        const std::vector<std::string> args(argv + 2, argv + argc);
        const int status = RunSubcommand(*sub, args, out, err);
        return CheckOutput("tallybook " + std::string(sub->name), status, out, err);
    }
    const bool option = !first.empty() && first[0] == '-';
    std::vector<std::string> known = SubcommandNames();
    // A word that starts with "-" is compared with the top-level options only: "--hlep" is one
    // swap from "--help", while subcommand names would be no help.
    if (option) known = {"--help", "--version"};
    err << "tallybook: unknown " << (option ? "option " : "subcommand ") << "'"
        << VisibleText(first) << "'" << (first.empty() ? "" : DidYouMean(first, known))
        << "; see tallybook --help\n";
    return 2;
}

}  // namespace tally

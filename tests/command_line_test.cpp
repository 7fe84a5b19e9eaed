// SPDX-License-Identifier: MIT
// The command line as a whole: every subcommand of the registry reached the way main reaches
// it, usage errors in one line with where to look, option values that look like options, and an
// output that cannot be written reported as a failure.
#include "cli/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <streambuf>

#include "cli/completion.h"
#include "cli/subcommand_registry.h"
#include "exchange/exchange_format.h"
#include "support/case_names.h"
#include "support/cli_run.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the command line in-process and checks its exit status, its output, its error text and the
// files it leaves. Most tests are tables: a row struct holds the arguments and the expected
// result, and a parameterised test runs each row. Where subcommands need a collection, the fixture
// first writes G with one default record, so a failing row points at the arguments. Whether main
// goes to the command line at all is IsCommandLine's decision, asked through this helper with the
// program name as word zero; what then happens is checked through RunCli or RunCommandLine.
bool MainTakesForCommandLine(const std::vector<std::string>& args) {
    std::vector<const char*> argv = {"tallybook"};
    // The pointers refer to the strings in args, which outlive the call. No null pointer ends this
    // vector, unlike the argv main receives, so the callee has to go by the count.
    for (const std::string& a : args) argv.push_back(a.c_str());
    return IsCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Walks the registry, so a new subcommand is covered as soon as Subcommands() returns it. The last
// step expects COLLECTION to be required; a subcommand without one would need its own expectation.
TEST(SubcommandRegistry, EveryEntryIsReachedListedAndHelped) {
    TempDir dir;
    const std::string usage = TopLevelUsage();
    for (const Subcommand& sub : Subcommands()) {
        const std::string name(sub.name);
        SCOPED_TRACE(name);
        // main hands it to the command line even with nothing after it.
        EXPECT_TRUE(MainTakesForCommandLine({name}));
        // The two leading spaces and the usage text tie the match to a line of the listing; the
        // bare name could also turn up in running text.
        EXPECT_THAT(usage, HasSubstr("  " + name + " " + sub.usage));
        const CliRun help = RunCli({name, "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_THAT(help.out, HasSubstr("Usage: tallybook " + name));
        // Each is run by its own entry: without its collection it says its own name.
        const CliRun bare = RunCli({name});
        // Status 2 is a usage error; the output tests below expect 1 for a write that fails.
        EXPECT_EQ(bare.status, 2);
        EXPECT_EQ(bare.err, "tallybook " + name + ": no COLLECTION given; see tallybook " + name +
                                " --help\n");
    }
}

// A single plain word may be a collection, so even a misspelled subcommand alone opens the
// full-screen program. A second word, a leading dash or an empty word sends it to the command
// line, where "exprot G" gets its suggestion.
TEST(SubcommandRegistry, MainKeepsTheFullScreenProgramForNoneOrOneName) {
    EXPECT_FALSE(MainTakesForCommandLine({}));
    EXPECT_FALSE(MainTakesForCommandLine({"GAMES"}));
    EXPECT_FALSE(MainTakesForCommandLine({"exprot"}));  // a collection of that name
    EXPECT_TRUE(MainTakesForCommandLine({"exprot", "GAMES"}));
    EXPECT_TRUE(MainTakesForCommandLine({"--frobnicate"}));
    EXPECT_TRUE(MainTakesForCommandLine({""}));
}

// The name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores and wants no duplicates.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string err;  // the whole of stderr
};

class UsageError : public ::testing::TestWithParam<UsageCase> {
  protected:
    // dir_ is a member and so exists before SetUp runs; the collection is written after it.
    void SetUp() override { WriteCollection("G", {CollectionRecord{}}); }
    TempDir dir_;
};

// The message is compared whole, so a change of wording, or a second line, fails here.
TEST_P(UsageError, IsOneLineThatSaysWhereToLook) {
    const UsageCase& c = GetParam();
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    // Nothing was written under a name that was meant as an option.
    EXPECT_FALSE(fs::exists("--format"));
}

using test::PrintTo;
// The FormatNotListed row builds its list from ExchangeFormatNames and follows a new format by
// itself, while the --field row spells out its names and has to be edited when they change. In the
// two control rows the single byte 0x1B goes in and the four printable characters \x1B come out,
// so an argument cannot drive the terminal through the error message.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageError,
    ::testing::Values(
        UsageCase{"MisspelledSubcommand",
                  {"exprot", "G"},
                  "tallybook: unknown subcommand 'exprot' (did you mean export?); see tallybook "
                  "--help\n"},
        UsageCase{"UnknownSubcommand",
                  {"frobnicate", "G"},
                  "tallybook: unknown subcommand 'frobnicate'; see tallybook --help\n"},
        UsageCase{"MisspelledTopOption",
                  {"--hepl"},
                  "tallybook: unknown option '--hepl' (did you mean --help?); see tallybook "
                  "--help\n"},
        UsageCase{"MisspelledOption",
                  {"export", "G", "--fromat", "csv"},
                  "tallybook export: unknown option '--fromat' (did you mean --format?); see "
                  "tallybook export --help\n"},
        UsageCase{"MisspelledOptionWithItsValue",
                  {"import", "G", "in.csv", "--updat"},
                  "tallybook import: unknown option '--updat' (did you mean --update?); see "
                  "tallybook import --help\n"},
        UsageCase{"ValueThatIsAnOption",
                  {"export", "G", "--output", "--format"},
                  "tallybook export: --output needs a value, not the option --format (write "
                  "--output=--format if that is the value); see tallybook export --help\n"},
        UsageCase{"ShortValueThatIsAnOption",
                  {"export", "G", "-o", "--format", "csv"},
                  "tallybook export: -o needs a value, not the option --format (write "
                  "-o=--format if that is the value); see tallybook export --help\n"},
        UsageCase{"FormatNotListed",
                  {"export", "G", "-f", "xml"},
                  "tallybook export: --format: 'xml' is not one of " + ExchangeFormatNames(", ") +
                      "; see tallybook export --help\n"},
        UsageCase{"ArgumentTooMany",
                  {"check", "G", "extra"},
                  "tallybook check: one argument more than it takes: 'extra'; see "
                  "tallybook check --help\n"},
        UsageCase{"ArgumentsTooMany",
                  {"check", "G", "one", "two"},
                  "tallybook check: 2 arguments more than it takes: 'one' 'two'; see "
                  "tallybook check --help\n"},
        UsageCase{"OptionWithoutItsValue",
                  {"export", "G", "--format"},
                  "tallybook export: --format needs a value; see tallybook export --help\n"},
        UsageCase{"OptionGivenTwice",
                  {"stats", "G", "--by", "type", "--by", "year"},
                  "tallybook stats: --by is given more than once; see tallybook stats --help\n"},
        UsageCase{"FlagGivenAValue",
                  {"export", "G", "--bom=maybe"},
                  "tallybook export: --bom takes no value: 'maybe'; see tallybook export --help\n"},
        UsageCase{"ModesTogether",
                  {"import", "G", "f.csv", "--update", "--replace"},
                  "tallybook import: --replace and --update cannot be given together; see "
                  "tallybook import --help\n"},
        // What the parser echoes of a value or an option is escaped as any outside text is.
        UsageCase{"ControlsInABadValue",
                  {"find", "G", "x", "--field", "\x1b]0;PWN\x07"},
                  "tallybook find: --field: '\\x1B]0;PWN\\x07' is not one of record, name, "
                  "company, type, year, disks, disk_type, video, sound, inventory_no, price; see "
                  "tallybook find --help\n"},
        UsageCase{"ControlsInAnUnknownOption",
                  {"stats", "G", "--\x1b[2J"},
                  "tallybook stats: unknown option '--\\x1B[2J'; see tallybook stats --help\n"}),
    ByCaseName());

struct AcceptedCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* file;  // written by the command, or ""
};

class OptionSpelling : public ::testing::TestWithParam<AcceptedCase> {
  protected:
    void SetUp() override { WriteCollection("G", {CollectionRecord{}}); }
    TempDir dir_;
};

TEST_P(OptionSpelling, IsTakenAsMeant) {
    const AcceptedCase& c = GetParam();
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    // An empty name marks a row that leaves no file to look for; only its status is checked.
    if (*c.file) {
        EXPECT_TRUE(fs::exists(c.file));
    }
}

// The first row creates a file really called --format, the name UsageError checks is absent when
// the equals sign is missing. For the two find rows, status 1 instead of 2 shows that the dash
// word was taken as text and not refused as an option.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionSpelling,
    ::testing::Values(
        AcceptedCase{"ValueGivenWithEquals", {"export", "G", "--output=--format"}, 0, "--format"},
        AcceptedCase{"ShortOptions", {"export", "G", "-o", "out.tsv", "-f", "tsv"}, 0, "out.tsv"},
        AcceptedCase{"ShortValueAttached", {"export", "G", "-oout.csv"}, 0, "out.csv"},
        AcceptedCase{"DashIsStdout", {"export", "G", "-o", "-"}, 0, ""},
        // After "--" a word that starts with a dash is an argument: a text to find.
        AcceptedCase{"TextAfterDoubleDash", {"find", "G", "--", "--x"}, 1, ""},
        AcceptedCase{"NegativeNumberText", {"find", "G", "-3"}, 1, ""}),
    ByCaseName());

// An output that fails every write, as a full disk does.
class FullBuffer : public std::streambuf {
  protected:
    // The buffer has no put area, so a single character arrives here at once. Returning eof makes
    // the stream fail, and errno is set as a real failed write would set it.
    int_type overflow(int_type) override {
        errno = ENOSPC;
        return traits_type::eof();
    }
    // Blocks of text come this way. Reporting 0 characters taken, fewer than were given, puts the
    // stream in a failed state.
    std::streamsize xsputn(const char*, std::streamsize) override {
        errno = ENOSPC;
        return 0;
    }
};

struct OutputCase {
    const char* name;
    std::vector<std::string> args;
    const char* prefix;  // what the message starts with
};

class FullOutput : public ::testing::TestWithParam<OutputCase> {
  protected:
    void SetUp() override { WriteCollection("G", {CollectionRecord{}}); }
    TempDir dir_;
};

TEST_P(FullOutput, IsAFailureWithAMessage) {
    const OutputCase& c = GetParam();
    std::vector<const char*> argv = {"tallybook"};
    for (const std::string& a : c.args) argv.push_back(a.c_str());
    FullBuffer full;
    // The stream does not own its buffer, so full is declared first and destroyed last.
    std::ostream out(&full);
    std::ostringstream err;
    EXPECT_EQ(RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err), 1);
    EXPECT_THAT(err.str(),
                StartsWith(std::string(c.prefix) + ": cannot write to the standard output"));
}

// A row has to name a command that prints something, since without a write there is nothing to
// fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, FullOutput,
    ::testing::Values(OutputCase{"Help", {"--help"}, "tallybook"},
                      OutputCase{"Version", {"--version"}, "tallybook"},
                      OutputCase{"SubcommandHelp", {"find", "--help"}, "tallybook find"},
                      OutputCase{"Export", {"export", "G"}, "tallybook export"},
                      OutputCase{"ExportJson", {"export", "G", "-f", "json"}, "tallybook export"},
                      OutputCase{"Find", {"find", "G", ""}, "tallybook find"},
                      OutputCase{"Check", {"check", "G"}, "tallybook check"}),
    ByCaseName());

struct CompletionCase {
    const char* name;
    std::vector<std::string> words;  // after "tallybook", the last one being completed
    // One candidate to a line, each ended by a newline, and "" for none. The line ":files" takes
    // the place of candidates where a file name is expected.
    const char* candidates;
};

// No collection is written here: the candidates have to come from the words alone. The plain test
// below shares the name without a clash, because the instantiated suite is called
// Cases/Completion.
class Completion : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(Completion, OffersWhatTheRegistryDeclares) {
    std::ostringstream out;
    Complete(GetParam().words, out);
    EXPECT_EQ(out.str(), GetParam().candidates);
}

// For zsh and fish: a subcommand with its summary, an option with its line of the help, a value
// alone.
TEST(Completion, DescribedGivesEachSubcommandsAndOptionsLineOfTheHelp) {
    std::ostringstream subcommands;
    // Completing an empty first word offers the subcommands in registry order, without the
    // top-level options.
    Complete({""}, subcommands, true);
    std::string expected;
    for (const Subcommand& sub : Subcommands())
        expected += std::string(sub.name) + "\t" + std::string(sub.summary) + "\n";
    EXPECT_EQ(subcommands.str(), expected);
    std::ostringstream option;
    Complete({"export", "G", "--out"}, option, true);
    EXPECT_EQ(option.str(), "--output\tThe file to write (- is stdout)\n");
    std::ostringstream values;
    Complete({"export", "G", "-f", "js"}, values, true);
    EXPECT_EQ(values.str(), "json\njsonl\n");
}

// After an equals sign the candidate repeats the option, "--format=csv" for "--format=c", because
// the word being completed includes it. The same "t" or "js" can give different values under
// different subcommands, as find adds table to its formats.
INSTANTIATE_TEST_SUITE_P(
    Cases, Completion,
    ::testing::Values(
        CompletionCase{"Subcommands", {"e"}, "export\n"},
        CompletionCase{"TopOptions", {"--v"}, "--version\n"},
        CompletionCase{"Options", {"import", "G", "f.csv", "--u"}, "--update\n"},
        CompletionCase{
            "ImportReadsTheReadableFormats", {"import", "G", "-f", "js"}, "json\njsonl\n"},
        CompletionCase{"FindHasItsTable", {"find", "G", "x", "--format", "t"}, "table\ntsv\n"},
        CompletionCase{"ValueAfterEquals", {"export", "G", "--format=c"}, "--format=csv\n"},
        CompletionCase{"OutputIsAFile", {"export", "G", "-o", ""}, ":files\n"},
        CompletionCase{"CollectionIsAFile", {"check", ""}, ":files\n"},
        CompletionCase{"TextIsNotAFile", {"find", "G", ""}, ""},
        CompletionCase{"NoMoreArguments", {"check", "G", ""}, ""},
        CompletionCase{"AfterDoubleDashNoOptions", {"find", "G", "--", "--f"}, ""},
        CompletionCase{"UnknownSubcommand", {"exprot", ""}, ""}),
    ByCaseName());

}  // namespace
}  // namespace tally::test

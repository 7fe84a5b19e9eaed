// SPDX-License-Identifier: MIT
// The command line's edges for a user: every name it shows is escaped as contents are; an
// output named after --output is a device written in place or a file written anew beside its
// name; a restore keeps a private collection private; a name too long for the files kept
// beside it is refused before anything is made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A name that would retitle and clear the terminal if it reached it raw, with a C1 control.
const std::string kHostile = "l\x1b]0;PWN\x07\x1b[2J\xc2\x9b.xml";
const std::string kShown = "l\\x1B]0;PWN\\x07\\x1B[2J\\u009B.xml";

bool HasRawControl(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7f) return true;
        if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) < 0xa0)
            return true;
    }
    return false;
}

TEST(NamesShown, AreEscapedInEveryMessage) {
    TempDir dir;
    WriteText("rows.csv", "name\nAlpha\n");
    const struct {
        const char* label;
        std::vector<std::string> args;
        const char* printer;  // TALLYBOOK_PRINTER, or null
        std::string says;
    } cases[] = {
        {"NotFound", {"export", kHostile}, nullptr, "File not found: " + kShown},
        {"NotFoundForCheck", {"check", kHostile}, nullptr, "File not found: " + kShown},
        {"ImportSummary", {"import", kHostile, "rows.csv"}, nullptr, kShown + ": 1 added"},
        {"ImportInputNotFound",
         {"import", "C2", kHostile + ".csv"},
         nullptr,
         "tallybook import: File not found: " + kShown + ".csv"},
        {"RestoreSummary",
         {"restore", kHostile},
         nullptr,
         kShown + ": the previous version is back; the one it replaced is " + kShown + ".BAK"},
        {"PrinterFault",
         {"print", kHostile},
         "/nonexistent/\x1b[2J",
         "Printer fault (/nonexistent/\\x1B[2J)"},
        {"FormatEcho", {"export", "C", "-f", kHostile}, nullptr, "--format: '" + kShown + "'"},
        {"ByEcho", {"stats", "C", "--by", kHostile}, nullptr, "--by: '" + kShown + "'"},
        {"UnknownOption",
         {"find", "C", "x", "--" + kHostile},
         nullptr,
         "unknown option '--" + kShown},
        {"UnknownSubcommand", {kHostile, "C"}, nullptr, "unknown subcommand '" + kShown + "'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.printer) ::setenv("TALLYBOOK_PRINTER", c.printer, 1);
        const CliRun run = RunCli(c.args);
        ::unsetenv("TALLYBOOK_PRINTER");
        EXPECT_THAT(run.err, HasSubstr(c.says));
        EXPECT_FALSE(HasRawControl(run.err)) << run.err;
        // The restore case needs a backup, which the import before it made.
        if (std::string(c.label) == "ImportSummary") {
            ASSERT_EQ(RunCli({"import", kHostile, "rows.csv"}).status, 0);
        }
    }
}

// The note of a partial record at the end names the collection, escaped, in every reader.
TEST(NamesShown, AreEscapedInThePartialRecordNotes) {
    TempDir dir;
    const std::string hostile = kHostile + ".DAT", shown = kShown + ".DAT";
    WriteCollection(hostile, {MakeRecord("Alpha", 1, 2.5f)});
    WriteText("list.xml",
              "<datafile><game name=\"Alpha\"><description>Alpha</description></game>"
              "</datafile>");
    {
        std::ofstream tail(hostile, std::ios::binary | std::ios::app);
        tail << "xyz";
    }
    const std::vector<std::vector<std::string>> runs = {
        {"export", hostile}, {"export", hostile, "-f", "html"}, {"stats", hostile},
        {"check", hostile},  {"compare", hostile, "list.xml"},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args[0] + (args.size() > 2 ? " " + args[2] : std::string()));
        const CliRun run = RunCli(args);
        EXPECT_THAT(run.out + run.err, HasSubstr(shown + ": "));
        EXPECT_THAT(run.out + run.err, HasSubstr("3 bytes after record 1 are a partial record"));
        EXPECT_FALSE(HasRawControl(run.err)) << run.err;
    }
}

// A device named on purpose is written to as it stands; a file is written anew beside its name
// and renamed into place, so that another name of the old file keeps what it held.
TEST(NamedOutput, ADeviceInPlaceAFileAnewBesideIt) {
    TempDir dir;
    WriteCollection("C", {MakeRecord("Alpha"), MakeRecord("Beta")});
    for (const char* command : {"export", "print"}) {
        SCOPED_TRACE(command);
        const CliRun device = RunCli({command, "C", "--output", "/dev/null"});
        EXPECT_EQ(device.status, 0) << device.err;
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
        const CliRun full = RunCli({command, "C", "--output", "/dev/full"});
        EXPECT_EQ(full.status, 1);
        EXPECT_THAT(full.err, HasSubstr("/dev/full"));
        if (std::string(command) == "export") {
            EXPECT_THAT(full.err, HasSubstr("Disk full: /dev/full"));
        }

        WriteText("OUT", "the last version");
        ASSERT_EQ(::chmod("OUT", 0600), 0);
        fs::remove("OTHER");
        fs::create_hard_link("OUT", "OTHER");
        const CliRun file = RunCli({command, "C", "--output", "OUT"});
        EXPECT_EQ(file.status, 0) << file.err;
        EXPECT_THAT(FileText("OUT"), HasSubstr("Beta"));
        EXPECT_EQ(FileText("OTHER"), "the last version");
        EXPECT_EQ(fs::status("OUT").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"C", "OTHER", "OUT"}));
}

// After chmod 600 the collection stays private through a restore, and so does the version it
// replaced, now the backup.
TEST(RestoreCommand, KeepsTheCollectionsMode) {
    TempDir dir;
    WriteCollection("LIB", {MakeRecord("Old")});
    WriteText("rows.csv", "name\nNew\n");
    ASSERT_EQ(RunCli({"import", "LIB", "rows.csv", "--replace"}).status, 0);
    ASSERT_EQ(::chmod("LIB.BAK", 0644), 0);
    ASSERT_EQ(::chmod("LIB", 0600), 0);
    const CliRun run = RunCli({"restore", "LIB"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadCollection("LIB")[0].name.substr(0, 3), "Old");
    EXPECT_EQ(fs::status("LIB").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status("LIB.BAK").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Every later save keeps it.
    ASSERT_EQ(RunCli({"import", "LIB", "rows.csv", "--append"}).status, 0);
    EXPECT_EQ(fs::status("LIB").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// The longest name whose backup and temporaries fit beside it is saved again and again; one
// byte more is refused before anything is made.
TEST(LongNames, AreSavedOrRefusedAtOnce) {
    TempDir dir;
    WriteText("rows.csv", "name\nAlpha\n");
    const std::string longest(236, 'x');
    for (int save = 0; save < 3; ++save) {
        const CliRun run = RunCli({"import", longest, "rows.csv", "--append"});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(ReadCollection(longest).size(), 3u);
    ASSERT_EQ(RunCli({"restore", longest}).status, 0);
    for (const std::size_t size : {237, 244, 247}) {
        SCOPED_TRACE(size);
        const std::string name(size, 'y');
        const CliRun run = RunCli({"import", name, "rows.csv"});
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.err, HasSubstr("Bad file name (its last part is longer than 236 bytes"));
        EXPECT_FALSE(fs::exists(name));
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"rows.csv", longest, longest + ".BAK"}));
}

}  // namespace
}  // namespace tally::test

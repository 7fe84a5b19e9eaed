// SPDX-License-Identifier: MIT
// find, check, print and restore from the command line, the usage and its exit statuses, and the
// collection named on the command line offered at the name prompt.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "exchange/exchange_values.h"
#include "machine/files.h"
#include "machine/service_error.h"
#include "ops/collection_prompt.h"
#include "support/cli_run.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Runs the tallybook commands through RunCli on small collection files built with Rec and
// WriteCollection, and checks exit status, stdout, stderr and the files left behind. Status 0 is
// success, 1 means that nothing matched, a finding was reported or a file could not be used, and 2
// is a wrong command line. File names such as GAMES are relative, so a command test that writes
// files makes its TempDir first, and writes the collection before the command that reads it. The
// last two tests skip the command line and call the name prompt and the file table directly.
CollectionRecord Rec(const std::string& name, const std::string& company, int inventory,
                     float price) {
    CollectionRecord r;
    SetFieldText(r, 1, name);
    SetFieldText(r, 2, company);
    SetFieldText(r, 4, "1984");
    r.inventoryNo = static_cast<std::int16_t>(inventory);
    r.price = price;
    return r;
}

// The record numbers of find's CSV rows, space-separated.
std::string RecordNumbers(const std::string& csv) {
    std::string records;
    std::istringstream rows(csv);
    std::string row;
    std::getline(rows, row);  // the header
    // The record number is the first column, so cutting at the first comma is enough even when a
    // later field is quoted and holds commas itself. Output with no rows after the header gives an
    // empty string, which the callers use to mean no match.
    while (std::getline(rows, row))
        records += (records.empty() ? "" : " ") + row.substr(0, row.find(','));
    return records;
}

// The directory is a member, so it exists before SetUp writes GAMES into place and lasts until the
// test body is done.
class FindTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A hex escape in a C++ literal takes as many hex digits as follow it, so these names work
        // only because the next character is not one: the j after \x82 and the i after \xE4 end
        // the escape. Changing a name to put a letter from a to f there needs a split literal.
        WriteCollection("GAMES", {Rec("Caf\x82 D\x82j\x85", "Acme", 12, 19.95f),  // Café Déjà
                                  Rec("CAF\x90", "Initech", 1995, 5),             // CAFÉ
                                  Rec("Elite", "Acornsoft", 7, 0.5f),
                                  Rec("\xE4igma", "Greek", -3, 2)});  // Σigma
    }
    TempDir dir_;
};

TEST_F(FindTest, FoldsTheCaseOfCodePage437LettersInTheChosenFields) {
    // The first of args is the text to look for, any others are options; the trace message below
    // relies on that order.
    struct Case {
        std::vector<std::string> args;
        const char* records;  // the record column of the csv rows, in order
    };
    // Without --field a text may match in any column shown here, numbers included: 19.95 hits a
    // price and -3 an inventory number, although it starts with a dash like an option. With
    // --field the same text can stop matching: acme is in the company of record 1, so looking in
    // name finds nothing. Column names are accepted in capitals too.
    const Case cases[] = {
        {{"é"}, "1 2"},
        {{"É"}, "1 2"},
        {{"DÉJÀ"}, "1"},  // À has no code page 437 form, its small letter has
        {{"cafe"}, ""},   // e is not é
        {{"acme"}, "1"},
        {{"acme", "--field", "name"}, ""},
        {{"AC", "--field", "COMPANY"}, "1 3"},
        {{"σ"}, "4"},      // small sigma finds the capital
        {{"19.95"}, "1"},  // a price in its display form
        {{"1995", "--field", "inventory_no"}, "2"},
        {{"-3"}, "4"},
        {{"3", "--field", "record"}, "3"},
        {{"1984", "--field", "year"}, "1 2 3 4"},
        {{"中"}, ""},  // nothing in code page 437 can hold it
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"find", "GAMES"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The csv format goes last for each case because RecordNumbers can read nothing else.
        args.insert(args.end(), {"--format", "csv"});
        SCOPED_TRACE(c.args[0]);
        const CliRun run = RunCli(args);
        const std::string records = RecordNumbers(run.out);
        EXPECT_EQ(records, c.records);
        // Finding nothing is not an error but still gives status 1, so a script can test for a
        // match without reading the output.
        EXPECT_EQ(run.status, records.empty() ? 1 : 0);
    }
}

// The search looks at many records' fields at once, laid side by side: a hit counts only inside
// one field's text, never across two fields, two records or into the padding.
TEST(FindFields, AHitCountsOnlyInsideOneFieldsText) {
    TempDir dir;
    // Exactly Twenty Chars fills the 20 bytes of the name, leaving no padding before the company,
    // so charsacme would match if the two were read as one text. The second name ends in AB and
    // its company starts with ABAB: a search for abab first hits at the name's last two bytes,
    // must drop that hit, and must go on to find the one that starts with the company.
    WriteCollection("EDGES",
                    {Rec("Exactly Twenty Chars", "Acme", 1, 1),
                     Rec("XXXXXXXXXXXXXXXXXXAB", "ABAB", 2, 2), Rec("Elite", "Zeta", 3, 3)});
    struct Case {
        const char* text;
        const char* records;
    };
    const Case cases[] = {
        {"charsacme", ""},  // across the name and the company
        {"elite ", ""},     // into the padding
        {"abab", "2"},      // the first hit spans two fields, a later one lies in the company
        {"zeta", "3"},     {"1Elite", ""},  // across the record number and the name
        {"3exactly", ""},                   // across the price of one record and the next record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CliRun run = RunCli({"find", "EDGES", c.text, "--format", "csv"});
        const std::string records = RecordNumbers(run.out);
        EXPECT_EQ(records, c.records);
    }
}

TEST_F(FindTest, TheTableHasAlignedColumnsAndATotal) {
    // The lower-case caf matches both spellings, and the total covers the matches alone: 19.95 + 5
    // = 24.95. The columns line up by characters shown, not by bytes, since é takes two bytes in
    // UTF-8.
    const CliRun run = RunCli({"find", "GAMES", "caf"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "record  name                  company               type                  year      "
              "   price\n"
              "     1  Café Déjà             Acme                                        1984      "
              "   19.95\n"
              "     2  CAFÉ                  Initech                                     1984      "
              "       5\n"
              "2 matches, total price 24.95\n");
    // The total line is printed even when nothing matched, with a plain 0, while the status turns
    // to 1.
    const CliRun none = RunCli({"find", "GAMES", "zzz"});
    EXPECT_EQ(none.status, 1);
    EXPECT_THAT(none.out, HasSubstr("0 matches, total price 0\n"));
    const CliRun json = RunCli({"find", "GAMES", "elite", "--format", "json"});
    EXPECT_THAT(json.out, HasSubstr("{\"record\": 3, \"name\": \"Elite\""));
}

// A control code at any place of the texts is found, in the field it lies in, among records
// that are clean: the clean ones are passed over in place, a word at a time.
TEST(CheckCommand, FindsAControlCodeAtEveryPlaceOfTheTexts) {
    TempDir dir;
    // The texts fill the record up to kInventoryOffset. The binary numbers behind it may hold any
    // byte value, so the loop stops there.
    for (int at = 0; at < kInventoryOffset; ++at) {
        for (const std::uint8_t code : {std::uint8_t{0x01}, std::uint8_t{0x7F}}) {
            // The byte is changed after encoding, which lets the test hit an exact offset in the
            // record whatever field it falls in.
            RecordBytes odd = EncodeRecord(Rec("Clean", "Clean", 1, 1));
            odd[static_cast<std::size_t>(at)] = code;
            WriteCollection("C", {Rec("Clean", "Clean", 1, 1)});
            std::string bytes = FileText("C");
            bytes.append(reinterpret_cast<const char*>(odd.data()), odd.size());
            // The file becomes clean, odd, clean: the first record is copied behind the odd one,
            // so the finding must name record 2 and the scan must also carry on to count 3
            // records.
            bytes += bytes.substr(0, kRecordLength);
            WriteText("C", bytes);
            // Fields count from 1 but kTextOffsets from 0, so kTextOffsets[field] is where the
            // next field starts. The loop moves on while that start is at or before the byte: byte
            // 19 stays in the 20-byte name, and byte 20 moves to field 2. The test against
            // kTextFieldCount comes first, so the table is not read past its last field.
            int field = 1;
            while (field < kTextFieldCount && kTextOffsets[field] <= at) ++field;
            const CliRun run = RunCli({"check", "C"});
            SCOPED_TRACE("byte " + std::to_string(at));
            EXPECT_EQ(run.status, 1);
            EXPECT_THAT(run.out, HasSubstr(std::string("C: record 2: ") +
                                           ColumnName(kFirstTextColumn + field - 1) +
                                           ": 1 control character"));
            EXPECT_THAT(run.out, HasSubstr("3 records"));
        }
    }
}

TEST(CheckCommand, ReportsEachFindingAndTheTotals) {
    TempDir dir;
    CollectionRecord bell = Rec("Bell\x07", "Nul\x00", 1, 1);
    // The literal above loses its \x00 on the way into a std::string, which stops at the first
    // zero byte. The zero is therefore put in by hand at index 3, right behind the three letters.
    bell.company[3] = '\0';
    CollectionRecord odd = Rec("Odd", "", 2, std::numeric_limits<float>::quiet_NaN());
    CollectionRecord huge = Rec("Huge", "", 3, -std::numeric_limits<float>::infinity());
    WriteCollection("BAD", {Rec("Fine", "", 1, 2.5f), bell, odd, huge});
    { std::ofstream("BAD", std::ios::app | std::ios::binary) << std::string(50, 'x'); }
    const CliRun run = RunCli({"check", "BAD"});
    EXPECT_EQ(run.status, 1);
    // Findings come in record order, then the leftover bytes, then the totals. One NaN price makes
    // the whole sum NaN, so the infinite price of record 4 does not show in the total. The partial
    // record is not counted among the 4.
    EXPECT_EQ(run.out,
              "BAD: record 2: name: 1 control character (0x07)\n"
              "BAD: record 2: company: 1 control character (0x00)\n"
              "BAD: record 3: price: not a number\n"
              "BAD: record 4: price: infinite\n"
              "BAD: 50 bytes after record 4 are a partial record\n"
              "4 records, total price NaN\n");
    EXPECT_EQ(FileText("BAD").size(), 4u * kRecordLength + 50) << "check changes nothing";

    WriteCollection("GOOD", {Rec("Fine", "", 1, 2.5f), Rec("Also", "", 2, 1)});
    const CliRun good = RunCli({"check", "GOOD"});
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.out, "2 records, total price 3.5\n");
    EXPECT_EQ(RunCli({"check", "NOPE"}).status, 1);

    // One of a thing is said in the singular.
    WriteCollection("ONE", {Rec("Fine", "", 1, 2.5f)});
    { std::ofstream("ONE", std::ios::app | std::ios::binary) << "x"; }
    EXPECT_EQ(RunCli({"check", "ONE"}).out,
              "ONE: 1 byte after record 1 is a partial record\n1 record, total price 2.5\n");
    // The same leftover byte that makes a finding for check is just a message on stderr for
    // export.
    EXPECT_EQ(RunCli({"export", "ONE"}).err,
              "tallybook export: ONE: the 1 byte after record 1 is a partial record, not "
              "exported\n");
}

// Huge prices keep the double sum: 83 prices near the largest binary32 add up past its range.
// A small one within the decimals is written as a person would.
TEST(CommandTotals, AreSummedBeyondTheRangeOfAPrice) {
    TempDir dir;
    std::vector<CollectionRecord> records(83, Rec("Big", "", 1, 3.4e38f));
    records.push_back(Rec("Small", "", 1, 1e-5f));
    WriteCollection("BIG", records);
    EXPECT_EQ(RunCli({"check", "BIG"}).out, "84 records, total price 2.822E+40\n");
    EXPECT_THAT(RunCli({"find", "BIG", "big"}).out,
                HasSubstr("83 matches, total price 2.822E+40\n"));
    EXPECT_THAT(RunCli({"find", "BIG", "small"}).out, HasSubstr("1 match, total price 0.00001\n"));
}

TEST(PrintCommand, TheListingInEachCharacterSet) {
    TempDir dir;
    WriteCollection("GAMES", {Rec("Caf\x82", "Acme", 12, 19.95f)});
    struct Case {
        std::vector<std::string> args;
        const char* environment;  // TALLYBOOK_PRINTER_CHARSET, or null
        std::string name;         // the name line as printed
    };
    // The cases fix the order of choice: a file gets code page 437 bytes by default, the
    // environment variable changes that, and --charset wins over the variable. The names utf-8 and
    // UTF-8 are both accepted.
    const Case cases[] = {
        {{"--output", "out.txt"}, nullptr, "SoftWare Name   : Caf\x82"},
        {{"--output", "out.txt", "--charset", "utf-8"}, nullptr, "SoftWare Name   : Café"},
        {{"--output", "out.txt"}, "UTF-8", "SoftWare Name   : Café"},
        {{"--output", "out.txt", "--charset", "cp437"}, "utf-8", "SoftWare Name   : Caf\x82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets or clears the variable itself, so neither the shell that started the
        // tests nor the case before can decide the result.
        if (c.environment) {
            ::setenv("TALLYBOOK_PRINTER_CHARSET", c.environment, 1);
        } else {
            ::unsetenv("TALLYBOOK_PRINTER_CHARSET");
        }
        // Longer-lived content is put there first, so that a listing appended to the old file
        // would fail the starts-with check below.
        WriteText("out.txt", "old listing\n");
        std::vector<std::string> args = {"print", "GAMES"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The variable is cleared straight after the run and before the ASSERT, since a failed
        // ASSERT leaves the test at once and would otherwise hand the setting on to later tests.
        const CliRun run = RunCli(args);
        ::unsetenv("TALLYBOOK_PRINTER_CHARSET");
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string printed = FileText("out.txt");
        EXPECT_EQ(printed.rfind("   Record # 1", 0), 0u) << "the file is written anew";
        EXPECT_THAT(printed, HasSubstr(c.name));
        EXPECT_THAT(printed, HasSubstr("Price           $ 19.95"));
    }
    // Without --output the printer of TALLYBOOK_PRINTER, as the menu uses it.
    ::setenv("TALLYBOOK_PRINTER", "|cat > piped.txt", 1);
    // No character set is named here and the pipe still receives UTF-8, unlike the plain output
    // file of the first case. The file is read as soon as the command returns, so the command has
    // to wait for the piped program to finish.
    const CliRun piped = RunCli({"print", "GAMES"});
    ::unsetenv("TALLYBOOK_PRINTER");
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_THAT(FileText("piped.txt"), HasSubstr("SoftWare Name   : Café"));

    // The output is spelled ./GAMES, not GAMES, so comparing the two names as text would not
    // notice that they are one file. The content is kept from before both attempts, to show that
    // neither emptied it.
    const std::string before = FileText("GAMES");
    EXPECT_EQ(RunCli({"print", "GAMES", "--output", "./GAMES"}).status, 1);
    EXPECT_EQ(RunCli({"export", "GAMES", "--output", "./GAMES"}).status, 1);
    EXPECT_EQ(FileText("GAMES"), before) << "an output over the collection is refused";

    const CliRun missing = RunCli({"print", "NOPE", "--output", "x.txt"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("File not found: NOPE"));
    EXPECT_FALSE(fs::exists("NOPE")) << "print never creates the collection";
}

// Every command that reads a collection opens it as the full-screen program does, so that what
// is not a collection file is refused alike, with the same message.
TEST(ReadingCommands, RefuseWhatIsNotACollectionFileAlike) {
    const struct {
        const char* label;
        const char* path;
        const char* message;
    } inputs[] = {
        {"missing", "NOPE", "File not found: NOPE"},
        {"directory", "DIR", "Path/File access error: DIR"},
        {"device", "/dev/null", "Path/File access error: /dev/null"},
    };
    // The second place of each command is for the path and is filled in by the loop; the empty
    // strings only hold that place for commands with further arguments.
    const std::vector<std::vector<std::string>> commands = {
        {"export"}, {"find", "", "x"}, {"check"}, {"print", "", "--output", "out.txt"}};
    TempDir dir;
    fs::create_directory("DIR");
    for (const auto& input : inputs) {
        // The arguments are copied for each round because the path is written into them; a
        // reference could not change the const table.
        for (std::vector<std::string> args : commands) {
            if (args.size() == 1) args.emplace_back();
            args[1] = input.path;
            const CliRun run = RunCli(args);
            EXPECT_EQ(run.status, 1) << args[0] << " " << input.label;
            EXPECT_THAT(run.err, HasSubstr(input.message)) << args[0] << " " << input.label;
        }
    }
    EXPECT_FALSE(fs::exists("NOPE")) << "no reading command creates the collection";
}

TEST(RestoreCommand, PutsTheBackupBackAndCanBeUndone) {
    TempDir dir;
    WriteCollection("GAMES", {Rec("Old", "", 1, 1)});
    WriteText("rows.csv", "name\nNew\n");
    // The replacing import keeps the former content as the backup that restore needs, and each
    // later step depends on the one before, hence the ASSERTs.
    ASSERT_EQ(RunCli({"import", "GAMES", "rows.csv", "--replace"}).status, 0);
    ASSERT_EQ(RunCli({"restore", "GAMES"}).status, 0);
    EXPECT_EQ(ReadCollection("GAMES")[0].name.substr(0, 3), "Old");
    // A restore exchanges the collection and its backup, it does not use the backup up: the first
    // brings Old back and makes New the backup, the second brings New back.
    ASSERT_EQ(RunCli({"restore", "GAMES"}).status, 0);
    EXPECT_EQ(ReadCollection("GAMES")[0].name.substr(0, 3), "New");
    const CliRun none = RunCli({"restore", "OTHER"});
    EXPECT_EQ(none.status, 1);
    EXPECT_THAT(none.err, HasSubstr("OTHER.BAK"));
}

TEST(CommandLineUsage, HelpAndUsageErrors) {
    const CliRun help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* sub : {"export", "import", "find", "check", "print", "restore"})
        EXPECT_THAT(help.out, HasSubstr(std::string("  ") + sub + " COLLECTION"));
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* text;  // on stdout for 0, on stderr for 2
    };
    const Case cases[] = {
        {{"export", "--help"}, 0, "Usage: tallybook export [OPTIONS] COLLECTION"},
        {{"import", "--help"}, 0, "--update"},
        {{"find", "--help"}, 0, "--field"},
        {{"print", "--help"}, 0, "--charset"},
        {{"export"}, 2, "no COLLECTION given"},
        {{"export", "G", "--format", "xml"}, 2, "see tallybook export --help"},
        {{"import", "G", "f.csv", "--append", "--replace"}, 2, "cannot be given together"},
        {{"find", "G", "x", "--field", "colour"}, 2, "--field"},
        {{"check", "G", "extra"}, 2, "see tallybook check --help"},
        {{"print", "G", "--charset", "latin1"}, 2, "--charset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_THAT(c.status == 0 ? run.out : run.err, HasSubstr(c.text));
    }
}

TEST(CollectionPrompt, AnOfferedNameTakenAsItStandsIsUsedExactly) {
    struct Case {
        std::vector<std::string> keys;
        const char* opened;
    };
    const Case cases[] = {
        {{"\r"}, "data/Games.dat"},
        {{"x", "\r"}, "DATA/GAMES.DATX"},  // changed: upper-cased as typed names are
    };
    for (const Case& c : cases) {
        // A new harness per case keeps the keys, the open file and the directories of one case
        // away from the next.
        Harness h;
        // Both spellings of the directory are needed because upper-casing changes the whole path:
        // with data alone, the file of the second case could not be created where case matters.
        fs::create_directory("data");
        fs::create_directory("DATA");
        // The offered name and the keys must be in place before the prompt starts. Return alone
        // keeps data/Games.dat as it is; an x first is added at its end, and the changed name is
        // upper-cased as a whole.
        h.p.collectionName = "data/Games.dat";
        h.script().Keys(c.keys);
        PromptCollectionName(h.p);
        EXPECT_EQ(h.p.collectionName, c.opened);
        EXPECT_EQ(h.machine.files.NameOf(1), c.opened);
        EXPECT_TRUE(fs::exists(c.opened));
    }
}

TEST(FilesReadOnly, OpensAnExistingFileAndRefusesWrites) {
    TempDir dir;
    FileTable files;
    // EXPECT_THROW checks the type but not the message, so the inner try compares the text and
    // throws the exception on for the outer check to see.
    EXPECT_THROW(
        {
            try {
                files.OpenReadOnly("NONE", 1, kRecordLength);
            } catch (const ServiceError& e) {
                EXPECT_STREQ(e.what(), "File not found: NONE");
                throw;
            }
        },
        ServiceError);
    EXPECT_FALSE(fs::exists("NONE"));
    WriteCollection("ONE", {Rec("One", "", 1, 1)});
    // The number 1 was used in the failed open above and is free to use again, so a failed open
    // must not keep it taken.
    files.OpenReadOnly("ONE", 1, kRecordLength);
    EXPECT_EQ(files.FileLength(1), kRecordLength);
    const RecordBytes bytes{};
    try {
        // Record 2 lies just behind the single record, so a write that got through would lengthen
        // the file, which the last check would show.
        files.PutRecord(1, 2, bytes.data());
        ADD_FAILURE() << "a write went through";
    } catch (const ServiceError& e) {
        EXPECT_STREQ(e.what(), "Disk write-protected: ONE");
    }
    EXPECT_EQ(files.FileLength(1), kRecordLength);
}

}  // namespace
}  // namespace tally::test

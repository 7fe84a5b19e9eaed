// SPDX-License-Identifier: MIT
// Import: strict, all or nothing. Each refused value with its message and the collection left
// byte for byte as it was; the three modes; the lock; a new collection; bounded reading.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "exchange/exchange_reader.h"
#include "machine/numbers_and_text.h"
#include "storage/collection_lock.h"
#include "support/case_names.h"
#include "support/cli_run.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Exercises the import command from the command line down to the reader. This fixture gives each
// test a fresh GAMES of two records and keeps its bytes in before_, so a refused import can be
// shown to have changed nothing. OtherWriter starts from the same records but takes its files from
// a table. The ImportReading tests leave the command out: they hand a stream to ReadExchange,
// which passes each good row to a callback and gathers the refused ones in ImportProblems.
class ImportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteCollection("GAMES", {MakeRecord("Alpha", 1, 1.5f), MakeRecord("Beta", 2, 2.5f)});
        before_ = FileText("GAMES");
    }
    // A member is constructed before SetUp runs, so the directory is in place when SetUp writes
    // GAMES.
    TempDir dir_;
    std::string before_;
};

TEST_F(ImportTest, EachRefusedValueIsReportedAndNothingIsWritten) {
    struct Case {
        const char* file;
        const char* text;
        const char* mode;
        const char* message;
    };
    const Case cases[] = {
        {"in.csv", "name\n中\n", "--append",
         "in.csv:2: name: character U+4E2D \"中\" has no code page 437 form"},
        {"in.csv", "name\nTwenty-one characters\n", "--append",
         "in.csv:2: name: 21 characters, longer than the field's 20"},
        {"in.csv", "year,disks,disk_type\n1984,1,5.25\n19845,1,5\n", "--append",
         "in.csv:3: year: 5 characters, longer than the field's 4"},
        {"in.csv", "disks\n1234\n", "--append",
         "in.csv:2: disks: 4 characters, longer than the field's 3"},
        {"in.csv", "inventory_no\n40000\n", "--append",
         "in.csv:2: inventory_no: 40000 is outside -32768..32767"},
        {"in.csv", "inventory_no\n1.5\n", "--append",
         "in.csv:2: inventory_no: \"1.5\" is not an integer"},
        {"in.csv", "price\nabc\n", "--append", "in.csv:2: price: \"abc\" is not a number"},
        {"in.csv", "price\n1e39\n", "--append", "in.csv:2: price: \"1e39\" has no binary32 form"},
        {"in.csv", "name\n\"abc\nx\n", "--append", "in.csv:3: csv: a quoted value is never closed"},
        {"in.csv", "name\nab\"c\n", "--append",
         "in.csv:2: csv: malformed line (a stray or unclosed quote)"},
        {"in.csv", "name,colour\nx,y\n", "--append", "in.csv:1: header: unknown column \"colour\""},
        {"in.csv", "name,NAME\nx,y\n", "--append", "in.csv:1: header: column \"NAME\" given twice"},
        {"in.csv", "name\nx,y\n", "--append", "in.csv:2: row: 2 fields where the header has 1"},
        {"in.csv", "name\n\xC3\x28\n", "--append", "in.csv:2: name: not valid UTF-8"},
        {"in.csv", "name\n\"a\tb\"\n", "--append",
         "in.csv:2: name: character U+0009 has no code page 437 form"},
        {"in.csv", "record,name\n3,x\n", "--update", "in.csv:2: record: 3 is outside 1..2"},
        {"in.csv", "record,name\n0,x\n", "--update",
         "in.csv:2: record: \"0\" is not a record number"},
        {"in.csv", "record,name\n1,x\n1,y\n", "--update",
         "in.csv:3: record: 1 is given more than once"},
        {"in.tsv", "name\tprice\nx\t12,5\n", "--append",
         "in.tsv:2: price: \"12,5\" is not a number"},
        {"in.json", "[{\"name\": true}]", "--append", "in.json:1: .[0]: name: expected a text"},
        {"in.json", "[{\"inventory_no\": 2.5}]", "--append",
         "in.json:1: .[0]: inventory_no: 2.5 is not an integer"},
        {"in.json", "[\n{\"name\": \"x\",\n \"colour\": 1}]", "--append",
         "in.json:3: .[0]: unknown column \"colour\""},
        {"in.json", "{\"name\": \"x\"}", "--append",
         "in.json:1: json: the file must be an array of objects"},
        {"in.json", "[{\"name\": \"x\"}", "--append",
         "in.json:1: json: syntax error while parsing"},
        {"in.json", "[{\"price\": true}]", "--append", "in.json:1: .[0]: price: expected a number"},
        {"in.json", "[{\"price\": 1e999}]", "--append",
         "in.json:1: json: a number too large to read: 1e999"},
        // The input's control bytes never reach the terminal as they are.
        {"in.csv", "name,\x1B]0;owned\x07\nx,y\n", "--append",
         "in.csv:1: header: unknown column \"\\x1B]0;owned\\x07\""},
        {"in.json", "[{\"\\u001b[2J\\u009b\": 1}]", "--append",
         "unknown column \"\\x1B[2J\\u009B\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteText(c.file, c.text);
        const CliRun run = RunCli({"import", "GAMES", c.file, c.mode});
        // GAMES is not written again between the cases. Each one relies on the case before having
        // left it alone, which the last check of the loop makes sure of.
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_THAT(run.err, HasSubstr("nothing imported; GAMES is unchanged"));
        EXPECT_EQ(FileText("GAMES"), before_);
    }
}

TEST_F(ImportTest, EveryProblemIsReportedUpToALimit) {
    std::string text = "name,price\n";
    for (int i = 0; i < 30; ++i) text += "ok,x" + std::to_string(i) + "\n";
    text += "\xE2\x82\xAC,1\n";
    WriteText("in.csv", text);
    const CliRun run = RunCli({"import", "GAMES", "in.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("in.csv:2: price: \"x0\" is not a number\n"));
    EXPECT_THAT(run.err, HasSubstr("in.csv:21: price: \"x19\" is not a number\n"));
    // Proves that the limit is exactly twenty, since x20 would be the next one shown.
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr("x20")));
    EXPECT_THAT(run.err, HasSubstr("in.csv: 11 more problems\n"));
    EXPECT_EQ(FileText("GAMES"), before_);
}

TEST_F(ImportTest, TheThreeModes) {
    // Columns by name in any order and any case; a missing column is the field's empty value in
    // a new record.
    const std::string rows = "\xEF\xBB\xBFNAME,Record,price\r\nBeta 2,2,9.75\r\nGamma,,3\r\n";
    struct Case {
        const char* mode;
        std::vector<CollectionRecord> expected;
    };
    // Made from an empty record and not with MakeRecord, which fills in fields such as the type: a
    // row that lacks those columns must leave them empty in a new record.
    CollectionRecord beta2;
    SetFieldText(beta2, 1, "Beta 2");
    beta2.price = 9.75f;
    CollectionRecord gamma;
    SetFieldText(gamma, 1, "Gamma");
    gamma.price = 3;
    const CollectionRecord alpha = MakeRecord("Alpha", 1, 1.5f);
    const CollectionRecord beta = MakeRecord("Beta", 2, 2.5f);
    // An update changes only the columns the file has; the record keeps the rest.
    CollectionRecord betaUpdated = beta;
    SetFieldText(betaUpdated, 1, "Beta 2");
    betaUpdated.price = 9.75f;
    // The same two rows, one numbered 2 and one without a number, end differently in each mode.
    // Append ignores the number and adds both, giving four records. Replace keeps nothing of the
    // old collection, giving two. Update puts the first row into record 2 and adds the unnumbered
    // one at the end, giving three.
    const Case cases[] = {
        {"--append", {alpha, beta, beta2, gamma}},
        {"--replace", {beta2, gamma}},
        {"--update", {alpha, betaUpdated, gamma}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Written again for each mode, because the import before has changed it and the backup is
        // expected to hold exactly these two records.
        WriteCollection("GAMES", {alpha, beta});
        WriteText("rows.csv", rows);
        const CliRun run = RunCli({"import", "GAMES", "rows.csv", c.mode});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadCollection("GAMES"), c.expected);
        // The previous version is kept beside it.
        EXPECT_EQ(ReadCollection("GAMES.BAK"), (std::vector<CollectionRecord>{alpha, beta}));
    }
    // The default is --append, the format from the extension.
    WriteCollection("GAMES", {alpha});
    // No row here has a record number, so the import needs no mode.
    WriteText("rows.json", "[{\"name\": \"Gamma\", \"price\": 3}]");
    ASSERT_EQ(RunCli({"import", "GAMES", "rows.json"}).status, 0);
    EXPECT_EQ(ReadCollection("GAMES"), (std::vector<CollectionRecord>{alpha, gamma}));
}

TEST_F(ImportTest, ANewCollectionIsCreatedAndARefusedOneLeavesNothing) {
    WriteText("rows.tsv", "name\nGamma\n");
    // There is no directory "sub", so the path leads nowhere, although on paper it shortens to
    // NEW.DAT.
    ASSERT_EQ(RunCli({"import", "sub/../NEW.DAT", "rows.tsv"}).status, 1) << "no such directory";
    const CliRun made = RunCli({"import", "New.dat", "rows.tsv"});
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_EQ(ReadCollection("New.dat").size(), 1u);
    // The stored name is padded to its 20 bytes: five letters and fifteen spaces.
    EXPECT_EQ(ReadCollection("New.dat")[0].name, "Gamma               ");

    // The name has 33 characters where the field holds 20, so the row is refused and not even an
    // empty collection may be left behind.
    WriteText("bad.tsv", "name\nfar too long a name for the field\n");
    EXPECT_EQ(RunCli({"import", "Other.dat", "bad.tsv"}).status, 1);
    EXPECT_FALSE(fs::exists("Other.dat"));
}

TEST_F(ImportTest, ACollectionOpenForWritingElsewhereIsRefused) {
    WriteText("rows.csv", "name\nGamma\n");
    // The lock is held by another process, as another Tallybook would hold it.
    int ready[2], done[2];
    // The two pipes put the processes in order: through the first the child says that it has the
    // lock, and through the second it learns that it may go.
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child closes its own copy of the writing end first. While any copy is open a read does
    // not see the end of the pipe, so the child would wait on itself for ever.
    if (child == 0) {
        ::close(done[1]);
        // The lock is held for as long as the child waits in its read. It leaves through _exit, so
        // neither the test framework nor the fixture is torn down a second time in the child.
        const CollectionLock held = CollectionLock::Acquire("GAMES");
        char c = 'x';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(done[0], &c, 1);
        ::_exit(0);
    }
    char c;
    // Waits for the child's byte, which is sent after the lock is taken. Without this the import
    // could run first and find the collection free.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // The result is kept and checked further down, after the child has been let go and waited for,
    // so a failed check cannot leave it waiting. Closing the writing end is what lets it go: its
    // read then returns with nothing.
    const CliRun run = RunCli({"import", "GAMES", "rows.csv"});
    ::close(done[1]);
    ::waitpid(child, nullptr, 0);
    // The writing end of the second pipe is missing from this list because it has been closed
    // already.
    for (int fd : {ready[0], ready[1], done[0]}) ::close(fd);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("Open in another Tallybook (process "));
    // The message must give the process that holds the lock, which is the child's number and not
    // that of the test.
    EXPECT_THAT(run.err, HasSubstr(std::to_string(child)));
    EXPECT_EQ(FileText("GAMES"), before_);
    // Once the other has gone, the import goes through.
    EXPECT_EQ(RunCli({"import", "GAMES", "rows.csv"}).status, 0);
}

TEST_F(ImportTest, AFileThatCannotBeReadIsAFailure) {
    const CliRun run = RunCli({"import", "GAMES", "missing.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("File not found: missing.csv"));
    // A directory under the name of the input exists but has no contents to read. With --replace
    // this matters most: a failed read taken for an empty file would clear the collection.
    fs::create_directory("rows.csv");
    EXPECT_EQ(RunCli({"import", "GAMES", "rows.csv", "--replace"}).status, 1);
    EXPECT_EQ(FileText("GAMES"), before_);
}

// Files as other tools write them: Python's csv module and csvkit quote a TSV field with a
// quote in it, csvjson and jq write numbers where Tallybook writes texts or integers, and
// one-line JSON needs the row's place beside the line.
struct OtherWriterCase {
    const char* name;
    // The extension chooses the format, since the command is run without one.
    const char* file;
    const char* text;
    const char* error;     // "" when the file imports
    const char* lastName;  // the name of the last record then
    // This and the inventory number are not looked at when an error is expected, so the refused
    // cases leave them empty and zero.
    const char* lastDisks;
    int lastInventory;
};

class OtherWriter : public ::testing::TestWithParam<OtherWriterCase> {
  protected:
    void SetUp() override {
        WriteCollection("GAMES", {MakeRecord("Alpha", 1, 1.5f), MakeRecord("Beta", 2, 2.5f)});
    }
    TempDir dir_;
};

TEST_P(OtherWriter, FileImportsAsMeantOrIsRefused) {
    const OtherWriterCase& c = GetParam();
    const std::string before = FileText("GAMES");
    WriteText(c.file, c.text);
    const CliRun run = RunCli({"import", "GAMES", c.file});
    // A non-empty error text makes this a case that must be refused; the checks after the return
    // belong to files that import.
    if (*c.error) {
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.err, HasSubstr(c.error));
        EXPECT_EQ(FileText("GAMES"), before);
        return;
    }
    ASSERT_EQ(run.status, 0) << run.err;
    // No mode is given and the rows carry no record number, so they are appended, and the last
    // record is the file's last row. The field padding is trimmed before comparing.
    const CollectionRecord last = ReadCollection("GAMES").back();
    EXPECT_EQ(TrimRight(last.name), c.lastName);
    EXPECT_EQ(TrimRight(last.disks), c.lastDisks);
    EXPECT_EQ(last.inventoryNo, c.lastInventory);
}

using test::PrintTo;
// In TSV a quote opens a quoted value just at the start of a field; later in the field it is an
// ordinary character, so 5" disk is read as it stands while an unclosed opening quote is refused.
// A JSON number is accepted for a text and for an integer field if its value is whole: 7.0 gives
// 7, 2e1 gives 20, and 10.00 gives the text "10", but 2.5 stays "2.5" as a text and 1.5 is refused
// as an integer. A blank line in JSON Lines is passed over.
INSTANTIATE_TEST_SUITE_P(
    Cases, OtherWriter,
    ::testing::Values(
        OtherWriterCase{"TsvQuotedQuote", "in.tsv", "name\tdisks\n\"5\"\" disk\"\t2\n", "",
                        "5\" disk", "2", 0},
        OtherWriterCase{"TsvQuotedTab", "in.tsv", "disks\tname\n\"1\"\t\"x\"\n", "", "x", "1", 0},
        // As earlier Tallybooks wrote it: a quote inside a field, the field not quoted.
        OtherWriterCase{"TsvBareQuote", "in.tsv", "name\n5\" disk\n", "", "5\" disk", "", 0},
        OtherWriterCase{"TsvQuoteNotClosed", "in.tsv", "name\n\"5 disk\n",
                        "in.tsv:2: tsv: a quoted value is not closed on its line", "", "", 0},
        OtherWriterCase{"TsvTextAfterQuote", "in.tsv", "name\n\"5\" disk\n",
                        "in.tsv:2: tsv: malformed line (text after a closing quote)", "", "", 0},
        OtherWriterCase{"JsonNumbersForTextsAndIntegers", "in.json",
                        "[{\"name\": 1984, \"disks\": 2, \"inventory_no\": 7.0, \"price\": 1}]", "",
                        "1984", "2", 7},
        OtherWriterCase{"JsonExponentInteger", "in.json",
                        "[{\"name\": \"x\", \"disks\": 2.5, \"inventory_no\": 2e1}]", "", "x",
                        "2.5", 20},
        OtherWriterCase{"JsonFractionForInteger", "in.json",
                        "[{\"name\": \"a\"}, {\"name\": \"b\"}, {\"inventory_no\": 1.5}]",
                        "in.json:1: .[2]: inventory_no: 1.5 is not an integer", "", "", 0},
        OtherWriterCase{"JsonBooleanForText", "in.json", "[{\"name\": \"a\"},{\"disks\": false}]",
                        "in.json:1: .[1]: disks: expected a text", "", "", 0},
        OtherWriterCase{"JsonByteOrderMark", "in.json", "\xEF\xBB\xBF[{\"name\": \"b\"}]", "", "b",
                        "", 0},
        OtherWriterCase{"JsonLines", "in.jsonl",
                        "{\"name\": \"a\"}\n\n{\"name\": \"b\", \"disks\": 1}\n", "", "b", "1", 0},
        OtherWriterCase{"JsonLinesNoLastLineEnd", "in.jsonl", "{\"name\": \"c\"}", "", "c", "", 0},
        OtherWriterCase{"JsonLinesBadValue", "in.jsonl",
                        "{\"name\": \"a\"}\n{\"name\": \"b\"}\n{\"inventory_no\": \"x\"}\n",
                        "in.jsonl:3: inventory_no: \"x\" is not an integer", "", "", 0},
        OtherWriterCase{"JsonLinesArray", "in.jsonl", "{\"name\": \"a\"}\n[{\"name\": \"b\"}]\n",
                        "in.jsonl:2: row: a row must be an object of values", "", "", 0},
        OtherWriterCase{"JsonLinesBrokenLine", "in.jsonl", "{\"name\": \"a\"\n",
                        "in.jsonl:1: json: syntax error", "", "", 0},
        // sqlite3 -json of a table read from CSV, pandas with dtype=str, csvjson -I: every
        // value a string.
        OtherWriterCase{"JsonStringsForIntegers", "in.json",
                        "[{\"name\": \"s\", \"disks\": \"2\", \"inventory_no\": \"5\", "
                        "\"price\": \"19.95\"}]",
                        "", "s", "2", 5},
        OtherWriterCase{"JsonStringNotAnInteger", "in.json",
                        "[{\"name\": \"a\"}, {\"inventory_no\": \"5.5\"}]",
                        "in.json:1: .[1]: inventory_no: \"5.5\" is not an integer", "", "", 0},
        // csvjson of a CSV that said 1 writes 1.0: the text is the 1 it was made from.
        OtherWriterCase{"JsonIntegralNumberForText", "in.json",
                        "[{\"name\": \"c\", \"disks\": 1.0}, {\"name\": \"d\", \"disks\": 10.00}]",
                        "", "d", "10", 0},
        OtherWriterCase{"JsonLinesStringForInteger", "in.jsonl",
                        "{\"name\": \"e\", \"inventory_no\": \"-7\", \"disks\": 3.0}\n", "", "e",
                        "3", -7}),
    ByCaseName());

// jq writes -0.0 as -0, an integer to a JSON reader: the price keeps its sign, in a whole file
// (wherever the chunks it is read in are cut) and in JSON Lines.
TEST_F(ImportTest, APriceOfMinusZeroKeepsItsSign) {
    // Looks at the sign bit, because -0 compares equal to 0 and a plain comparison would never see
    // the difference.
    const auto signOfLastPrice = [] { return std::signbit(ReadCollection("GAMES").back().price); };
    // One -0 is followed directly by the brace and the other by a space, and the second line has
    // no line end, so the number is met with different characters after it.
    WriteText("z.jsonl", "{\"name\": \"a\", \"price\": -0}\n{\"name\": \"b\", \"price\": -0 }");
    ASSERT_EQ(RunCli({"import", "GAMES", "z.jsonl", "--replace"}).status, 0);
    EXPECT_TRUE(std::signbit(ReadCollection("GAMES")[0].price));
    EXPECT_TRUE(signOfLastPrice());
    // The opposite check: a plain 0 must not pick up a sign.
    WriteText("z.jsonl", "{\"name\": \"c\", \"price\": 0}\n");
    ASSERT_EQ(RunCli({"import", "GAMES", "z.jsonl", "--replace"}).status, 0);
    EXPECT_FALSE(signOfLastPrice());
    constexpr std::size_t kChunk = 64 * 1024;
    // Six neighbouring positions move the pair over a 64 KiB boundary. With `at` equal to 65536
    // the minus is the last byte before the boundary and the zero the first one after it, so a
    // reader that looked at one chunk alone would miss the sign.
    for (std::size_t at = kChunk - 4; at <= kChunk + 1; ++at) {
        SCOPED_TRACE(at);
        // The "-0" begins `at` bytes into the file, after rows that fill it nearly so far.
        std::string text = "[";
        while (text.size() + 64 < at) text += "{\"name\": \"p\"},";
        // The loop stops with the text 51 to 64 bytes short of `at`, so the number of spaces is
        // between 41 and 54 and the unsigned subtraction cannot wrap. The ten taken off leave room
        // for the nine characters of the brace and key, which makes the minus byte number `at`,
        // counted from one.
        text += std::string(at - text.size() - 10, ' ') + "{\"price\":";
        WriteText("z.json", text + "-0}]");
        ASSERT_EQ(RunCli({"import", "GAMES", "z.json", "--replace"}).status, 0);
        EXPECT_TRUE(signOfLastPrice());
    }
}

// An export read back without a mode would add every row again: rows that carry record numbers
// need --update (change those records) or --append (add them as new).
TEST_F(ImportTest, RowsWithRecordNumbersNeedAMode) {
    // Exported without a format, which gives CSV with a record column; this is the file that a
    // user would be likely to read straight back.
    const CliRun exported = RunCli({"export", "GAMES"});
    ASSERT_EQ(exported.status, 0);
    WriteText("l.csv", exported.out);
    const CliRun refused = RunCli({"import", "GAMES", "l.csv"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "l.csv:2: record: the rows carry record numbers and no mode is given: --update "
              "changes the records they number, --append adds every row as a new record\n"
              "tallybook import: nothing imported; GAMES is unchanged\n");
    EXPECT_EQ(FileText("GAMES"), before_);
    // The refusal comes before anything is written, so there is no backup either.
    EXPECT_FALSE(fs::exists("GAMES.BAK"));
    // The order of these imports matters, because the totals build on each other: the update
    // leaves two records, the append makes them four, and the plain row at the end makes five.
    EXPECT_EQ(RunCli({"import", "GAMES", "l.csv", "--update"}).err,
              "GAMES: 0 added, 2 replaced, 2 records\n");
    EXPECT_EQ(RunCli({"import", "GAMES", "l.csv", "--append"}).err,
              "GAMES: 2 added, 0 replaced, 4 records\n");
    // Into a new collection, or from rows without numbers, nothing can double: they append.
    EXPECT_EQ(RunCli({"import", "NEW", "l.csv"}).err, "NEW: 2 added, 0 replaced, 2 records\n");
    // Without a record column the question of a mode does not arise, even though GAMES has records
    // already.
    WriteText("plain.csv", "name\nGamma\n");
    EXPECT_EQ(RunCli({"import", "GAMES", "plain.csv"}).err,
              "GAMES: 1 added, 0 replaced, 5 records\n");
}

TEST_F(ImportTest, AnUpdateChangesOnlyTheKeysARowGives) {
    // A key that is missing and a key that is null differ: record 2 keeps its name because the row
    // has none, while the null empties the name of record 1. The number 1.0 is taken as 1, and the
    // rows need not be in record order.
    WriteText("prices.json", "[{\"record\": 2, \"price\": 7}, {\"record\": 1.0, \"name\": null}]");
    const CliRun run = RunCli({"import", "GAMES", "prices.json", "--update"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "GAMES: 0 added, 2 replaced, 2 records\n");
    CollectionRecord alpha = MakeRecord("Alpha", 1, 1.5f);
    SetFieldText(alpha, 1, "");
    CollectionRecord beta = MakeRecord("Beta", 2, 7);
    EXPECT_EQ(ReadCollection("GAMES"), (std::vector<CollectionRecord>{alpha, beta}));
    // One record: the count in the singular.
    WriteText("one.csv", "name\nGamma\n");
    EXPECT_EQ(RunCli({"import", "ONE", "one.csv"}).err, "ONE: 1 added, 0 replaced, 1 record\n");
}

// An endless source of one byte, counting what is taken from it.
class Endless : public std::streambuf {
  public:
    // The start text goes in once, at the head of the first block; after it there is nothing but
    // the fill byte.
    Endless(char fill, std::string start)
        : fill_(fill), chunk_(64 * 1024, fill), start_(std::move(start)) {}
    // Counted in whole blocks as they are handed out, so it is what the reader caused to be
    // fetched and may be more than it looked at.
    std::size_t taken = 0;

  protected:
    // The stream calls this when its current block is used up, so one call stands for one 64 KiB
    // block.
    int_type underflow() override {
        // The source does end after a little over 100 MiB, so a reader without a limit fails the
        // test instead of running until memory is gone.
        if (taken > (std::size_t{100} << 20)) return traits_type::eof();
        chunk_.assign(64 * 1024, fill_);
        if (!start_.empty()) {
            // As many bytes are overwritten as the start has, so the block keeps its size.
            // Clearing the start keeps it out of the later blocks, which the assign above has
            // filled afresh.
            chunk_.replace(0, start_.size(), start_);
            start_.clear();
        }
        setg(chunk_.data(), chunk_.data(), chunk_.data() + chunk_.size());
        taken += chunk_.size();
        // The conversion goes through the traits so that a byte such as 0xFF is not taken for the
        // end of the stream.
        return traits_type::to_int_type(chunk_[0]);
    }

  private:
    char fill_;
    // The stream's read pointers point into this string, so it may change in underflow alone, when
    // the old block has been used up.
    std::string chunk_;
    std::string start_;
};

TEST(ImportReading, AnEndlessLineIsRefusedAfterAFewBlocks) {
    struct Case {
        ExchangeFormat format;
        std::string start;
        const char* message;
    };
    const Case cases[] = {
        {ExchangeFormat::Csv, "name\n", "in:2: csv: a value longer than 4096 bytes"},
        {ExchangeFormat::Csv, "name\n\"", "in:2: csv: a value longer than 4096 bytes"},
        {ExchangeFormat::Tsv, "name\n", "in:2: tsv: a line longer than 65536 bytes"},
        {ExchangeFormat::Json, "[{\"name\": \"", "in:1: json: more than 4096 bytes in one value"},
        {ExchangeFormat::Json, "[", "in:1: json: more than 4096 bytes in one value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // The bare bracket is followed by endless spaces, which shows that blanks between JSON
        // values count towards the limit too; the other cases run on with letters.
        Endless source(c.format == ExchangeFormat::Json && c.start == "[" ? ' ' : 'a', c.start);
        std::istream in(&source);
        ImportProblems problems("in");
        int rows = 0;
        ReadExchange(in, c.format, problems, [&](const ImportRow&) { ++rows; });
        ASSERT_EQ(problems.shown().size(), 1u);
        EXPECT_EQ(problems.shown()[0], c.message);
        EXPECT_EQ(rows, 0);
        // 256 KiB are four blocks, which leaves a reader some room to fetch ahead but would catch
        // one that gathered the whole line first.
        EXPECT_LE(source.taken, std::size_t{256} << 10);
    }
}

// Most lines of a CSV have no quote and are split without libcsv; a line read so must give what
// libcsv gives for the same line with every field quoted: the same rows, the same problems at
// the same lines. Lines of every kind: blank, CRLF, empty fields, spaces kept, too many or too
// few fields, values refused, long enough to cross the reading's blocks; a header refused.
TEST(ImportReading, APlainCsvLineReadsAsTheSameLineQuoted) {
    // None of these has a comma, a quote or a line break, so putting quotes round a value never
    // changes its meaning; a value added here must keep to that. The thirty letters are too long
    // for the name's 20 characters, and the 3000 stay below the 4096 bytes allowed for a value, so
    // it is the field that refuses them and not the reader.
    const std::vector<std::string> values = {"",
                                             " ",
                                             "Doom",
                                             " lead",
                                             "trail ",
                                             "1994",
                                             "12",
                                             "-3",
                                             "5.01",
                                             "x y",
                                             "\xC3\xA9",
                                             "\xE2\x98\xBA",
                                             "\t",
                                             "a;b",
                                             "99999",
                                             "+7",
                                             "1e3",
                                             "nan",
                                             std::string(30, 'n'),
                                             std::string(3000, 'w')};
    // "junk" is no column of the format, so a header that has it must be refused in both forms.
    const std::vector<std::string> columns = {"record", "name",  "company",      "type",
                                              "year",   "disks", "disk_type",    "video",
                                              "sound",  "price", "inventory_no", "junk"};
    std::mt19937 random(28);
    // Gives a number from 0 to n - 1, so n must not be 0.
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    struct Read {
        std::vector<std::string> rows;
        std::vector<std::string> problems;
        std::int64_t count = 0;
    };
    // Reads one text and turns the result into plain strings that can be compared.
    const auto read = [](const std::string& text) {
        std::istringstream in(text);
        // The limit is set far above what a file here can give, so that the list of problems is
        // complete; with the usual limit, differences past the first few would go unseen.
        ImportProblems problems("in", 100000);
        Read r;
        ReadExchange(in, ExchangeFormat::Csv, problems, [&](const ImportRow& row) {
            const RecordBytes bytes = EncodeRecord(row.record);
            // Notes for each column whether the row gave it, as a run of 0 and 1. An update
            // depends on this, and the stored bytes alone cannot tell an empty value from a
            // missing one.
            std::string given;
            for (bool g : row.given) given += g ? '1' : '0';
            r.rows.push_back(std::to_string(row.line) + " " + std::to_string(row.recordNo) + " " +
                             given + " " + std::string(bytes.begin(), bytes.end()));
        });
        r.problems = problems.shown();
        r.count = problems.count();
        return r;
    };
    // A blank line reads as no row in either form, so it is checked by itself.
    struct Plain {
        const char* text;
        std::vector<std::string> problems;
        std::vector<std::int64_t> rowLines;
    };
    const Plain plains[] = {
        {"name,year\nA,1\n\nB,2\n", {}, {2, 4}},
        {"name,year\r\nA,1\r\n\r\n\r\nB,2\r\n", {}, {2, 5}},
        {"name,year\nA,\n,\n", {}, {2, 3}},
        {"name,year\nA,1,\n\nB\n",
         {"in:2: row: 3 fields where the header has 2",
          "in:4: row: 1 fields where the header has 2"},
         {}},
    };
    for (const Plain& p : plains) {
        SCOPED_TRACE(p.text);
        std::istringstream in(p.text);
        ImportProblems problems("in");
        std::vector<std::int64_t> lines;
        ReadExchange(in, ExchangeFormat::Csv, problems,
                     [&](const ImportRow& row) { lines.push_back(row.line); });
        EXPECT_EQ(problems.shown(), p.problems);
        EXPECT_EQ(lines, p.rowLines);
    }
    for (int file = 0; file < 240; ++file) {
        std::vector<std::string> header = columns;
        std::shuffle(header.begin(), header.end(), random);
        // Keeps 1 to 11 of the twelve shuffled columns, so the order and the choice differ from
        // file to file.
        header.resize(1 + pick(header.size() - 1));
        // Six files in seven lose the unknown column, so most get past the header and have their
        // rows read. If it was the sole column left, the header is now empty and gets a name
        // column instead.
        if (file % 7 != 0) std::erase(header, "junk");
        if (header.empty()) header.push_back("name");
        // Six of the 240 files are long enough to run over several blocks of reading; the others
        // have 0 to 29 rows.
        const std::size_t rows = file % 40 == 0 ? 1500 : pick(30);
        std::string plain, quoted;
        const auto add = [&](const std::vector<std::string>& fields) {
            // Chosen once and used for both texts, so the two differ in their quotes and in
            // nothing else, and their line numbers agree.
            const char* end = pick(4) == 0 ? "\r\n" : "\n";
            for (std::size_t i = 0; i < fields.size(); ++i) {
                plain += (i ? "," : "") + fields[i];
                quoted += (i ? ",\"" : "\"") + fields[i] + "\"";
            }
            plain += end;
            quoted += end;
        };
        add(header);
        for (std::size_t row = 0; row < rows; ++row) {
            // About one line in twelve is blank, and goes into both texts alike.
            if (pick(12) == 0) {
                const char* blank = pick(2) ? "\n" : "\r\n";
                plain += blank;
                quoted += blank;
                continue;
            }
            std::size_t count = header.size();
            // One row in ten gets a random number of fields, from none to one more than the header
            // has; none is raised to one, since a row without fields would be a blank line.
            if (pick(10) == 0) count = pick(header.size() + 2);
            if (count == 0) count = 1;
            std::vector<std::string> fields;
            for (std::size_t i = 0; i < count; ++i) {
                // Mostly short values; a long one now and then.
                std::size_t v = pick(values.size());
                // The 3000-letter value is kept one time in eight and is otherwise replaced by
                // "Doom", the value at index 2, which keeps the files small but still lets some
                // lines cross a block.
                if (v + 1 == values.size() && pick(8) != 0) v = 2;
                fields.push_back(values[v]);
            }
            // One empty field unquoted is a blank line, no row: not the same line.
            if (fields.size() == 1 && fields[0].empty()) fields[0] = "Doom";
            add(fields);
        }
        // A long file would swamp the message, so the trace shows just its first 200 characters,
        // which is usually enough to see the header.
        SCOPED_TRACE(plain.substr(0, 200));
        const Read a = read(plain);
        const Read b = read(quoted);
        // Rows and problems are both compared with their line numbers in them, so the two ways of
        // reading must agree on where each thing stands as well as on what it is.
        EXPECT_EQ(a.rows, b.rows);
        EXPECT_EQ(a.problems, b.problems);
        EXPECT_EQ(a.count, b.count);
    }
}

}  // namespace
}  // namespace tally::test

// SPDX-License-Identifier: MIT
// tallybook compare: the report in its four formats, its parts, and the lists it refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/output_terminal.h"
#include "support/case_names.h"
#include "support/cli_run.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Splits text at each newline and leaves the newline out. Whatever follows the last newline is
// dropped, so "a\nb" gives just "a", and an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// Builds a record from field numbers: 1 is the name, 2 the company and 4 the year. Field 3 is not
// set, so it keeps what a new CollectionRecord holds. The year is text, which lets a test leave it
// empty.
CollectionRecord Rec(const std::string& name, const std::string& company, const std::string& year) {
    CollectionRecord r;
    SetFieldText(r, 1, name);
    SetFieldText(r, 2, company);
    SetFieldText(r, 4, year);
    return r;
}

// Five entries that make four titles: the two Monkey Island disks differ only in their disk group
// and fold into one title with 2 entries. The name "tetris" carries no year or publisher, so these
// come from the elements inside the machine. Its quotes and comma exercise the quoting of CSV, TSV
// and JSON. The DOCTYPE names an outside DTD but declares no entity, so the list is accepted,
// unlike the "Entities" case below.
const char* const kList =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE datafile PUBLIC \"-//Lists//DTD Datafile//EN\" \"http://example.invalid/d.dtd\">\n"
    "<datafile>\n"
    "<header><name>Test list</name></header>\n"
    "<game name=\"Secret of Monkey Island, The v1.1 (1990)(Lucasfilm Games)(Disk 1 of 4)[!]\"/>\n"
    "<game name=\"Secret of Monkey Island, The v1.1 (1990)(Lucasfilm Games)(Disk 2 of 4)[!]\"/>\n"
    "<game name=\"Elite (1985)(Acornsoft)\"/>\n"
    "<machine name=\"tetris\"><description>Tetris, \"Classic\"</description><year>1988</year>"
    "<manufacturer>Mirrorsoft</manufacturer></machine>\n"
    "<game name=\"Caf\xC3\xA9 Olé (1991)(Ubi Soft)\"/>\n"
    "</datafile>\n";

class CompareCommand : public ::testing::Test {
  protected:
    // Runs before each test of the fixture and of CompareOnly, so a test may count on a new GAMES
    // and list.dat. Record numbers in the expected reports start at 1 and follow the order here;
    // inserting a record shifts the numbers in the tests below.
    void SetUp() override {
        // Record 1 holds the title cut to 20 characters and still owns it. Records 2 and 4 are the
        // same title in different letter case, one without a year and one without a company, which
        // makes the duplicate. Record 3 matches nothing in the list.
        WriteCollection("GAMES", {Rec("Secret of Monkey Isl", "Lucasfilm Games", "1990"),
                                  Rec("ELITE", "Acornsoft", ""), Rec("Zork", "Infocom", "1980"),
                                  Rec("elite", "", "1985"),
                                  Rec("CAFE OL\x90", "", "")});  // CAFE OLÉ in code page 437
        WriteText("list.dat", kList);
    }
    // As a member it is built before SetUp writes the files and destroyed after the test body
    // ends.
    TempDir dir_;
};

// The numbers must add up: 4 owning records and 1 extra make the 5 in GAMES, while 3 owned and 1
// missing make the 4 titles of the list. Elite counts as one owned title although two records hold
// it.
TEST_F(CompareCommand, TableHasItsPartsAndTheCountsInEightyColumns) {
    const CliRun run = RunCli({"compare", "GAMES", "list.dat"});
    EXPECT_EQ(run.status, 0);
    // In the table form the line of counts is part of standard output, so nothing may reach
    // standard error. The CSV form does the reverse, see CompareOnly.
    EXPECT_EQ(run.err, "");
    // Not a terminal: 80 columns, the widest cut first, each cut text ending in an ellipsis.
    EXPECT_EQ(run.out, R"(Owned: 3 titles, held by 4 records
record  name           company        year  title           year  publisher
     1  Secret of Mo…  Lucasfilm Ga…  1990  Secret of Mon…  1990  Lucasfilm Gam…
     2  ELITE          Acornsoft            Elite           1985  Acornsoft
     4  elite                         1985  Elite           1985  Acornsoft
     5  CAFE OLÉ                            Café Olé        1991  Ubi Soft

Missing: 1 title
title              year  publisher   entries
Tetris, "Classic"  1988  Mirrorsoft        1

Not in the list: 1 record
record  name  company  year
     3  Zork  Infocom  1980

Held more than once: 1 title
title  year  publisher  records
Elite  1985  Acornsoft  2 4

3 of 4 titles owned, 1 missing, 1 record not in the list, 1 title held more than
once
)");
    // Every line of the table, the line of counts too.
    const std::vector<std::string> lines = Lines(run.out);
    // Widths are measured in columns, not bytes: an ellipsis or an É is several bytes in UTF-8 but
    // takes one column. The limit is inclusive, as the first line of the counts ends at column 80
    // exactly and "once" goes to the next line.
    for (const std::string& line : lines) EXPECT_LE(Columns(line), 80u) << line;
}

struct OnlyCase {
    const char* name;
    // Passed to --only just as written, so a case can also try another letter case, as "MISSING"
    // does.
    const char* only;
    const char* csv;  // the rows after the header
};

// CompareCommand already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base. SetUp of CompareCommand
// still runs for each case.
class CompareOnly : public CompareCommand, public ::testing::WithParamInterface<OnlyCase> {};
using test::PrintTo;

// Checks the whole output rather than a substring, so a row of another part would fail the case.
TEST_P(CompareOnly, CsvHoldsThatPartAlone) {
    const OnlyCase& c = GetParam();
    const CliRun run = RunCli({"compare", "GAMES", "list.dat", "--only", c.only, "-f", "csv"});
    EXPECT_EQ(run.status, 0);
    // The header is the same for each part; columns that a part has no value for stay empty. Rows
    // end in CRLF. The std::string is needed because two char pointers cannot be added.
    EXPECT_EQ(run.out, std::string("status,record,name,company,year,title,list_year,publisher,"
                                   "entries,note\r\n") +
                           c.csv);
    // The counts stay out of the rows.
    EXPECT_EQ(run.err,
              "3 of 4 titles owned, 1 missing, 1 record not in the list, 1 title held more than "
              "once\n");
}

// The status column uses the singular "duplicate" where the option says "duplicates". Duplicates
// take one row per record here, so Elite appears for records 2 and 4, whereas the table puts both
// numbers on one line. A field with a comma or a quote is enclosed in quotes, and quotes inside it
// are doubled.
INSTANTIATE_TEST_SUITE_P(
    Parts, CompareOnly,
    ::testing::Values(
        OnlyCase{"Owned", "owned",
                 "owned,1,Secret of Monkey Isl,Lucasfilm Games,1990,\"Secret of Monkey Island, "
                 "The\",1990,Lucasfilm Games,2,\r\n"
                 "owned,2,ELITE,Acornsoft,,Elite,1985,Acornsoft,1,\r\n"
                 "owned,4,elite,,1985,Elite,1985,Acornsoft,1,\r\n"
                 "owned,5,CAFE OLÉ,,,Café Olé,1991,Ubi Soft,1,\r\n"},
        OnlyCase{"Missing", "MISSING",
                 "missing,,,,,\"Tetris, \"\"Classic\"\"\",1988,Mirrorsoft,1,\r\n"},
        OnlyCase{"Extra", "extra", "extra,3,Zork,Infocom,1980,,,,,\r\n"},
        OnlyCase{"Duplicates", "duplicates",
                 "duplicate,2,ELITE,Acornsoft,,Elite,1985,Acornsoft,1,\r\n"
                 "duplicate,4,elite,,1985,Elite,1985,Acornsoft,1,\r\n"},
        // Empty parts give the header alone.
        OnlyCase{"NoneNear", "near", ""}, OnlyCase{"NoDemos", "demos", ""}),
    ByCaseName());

TEST_F(CompareCommand, JsonHasTheSummaryAndEveryPart) {
    const CliRun run = RunCli({"compare", "GAMES", "list.dat", "--format", "json"});
    // Stops here on failure, since parsing output that is not JSON would throw and hide the real
    // cause.
    ASSERT_EQ(run.status, 0);
    const nlohmann::json j = nlohmann::json::parse(run.out);
    // Both sides are parsed values, so key order and white space do not matter. "owned" and
    // "duplicates" count titles while "records" counts the collection's records.
    EXPECT_EQ(j["summary"], nlohmann::json::parse(R"({"titles": 4, "records": 5, "owned": 3,
        "near": 0, "missing": 1, "extra": 1, "duplicates": 1, "demos": 0})"));
    // The array has one element per owning record, 1, 2, 4 and 5, which is why it is 4 long while
    // the summary says 3 owned.
    EXPECT_EQ(j["owned"].size(), 4u);
    EXPECT_EQ(j["owned"][0]["entry"]["title"], "Secret of Monkey Island, The");
    EXPECT_EQ(j["owned"][0]["entry"]["entries"], 2);
    // Without --only an empty part is present as an empty array, not left out.
    EXPECT_EQ(j["near"], nlohmann::json::array());
    EXPECT_EQ(j["missing"][0]["title"], "Tetris, \"Classic\"");
    EXPECT_EQ(j["extra"][0]["record"], 3);
    // JSON groups duplicates by title with a list of record numbers, unlike the rows of CSV.
    EXPECT_EQ(j["duplicates"][0]["records"], nlohmann::json::parse("[2, 4]"));
    const CliRun tsv = RunCli({"compare", "GAMES", "list.dat", "-f", "tsv", "--only", "extra"});
    // TSV has the same ten columns as CSV but ends its rows in a plain newline. The extra row has
    // nine tabs, the last five closing the year and the empty columns up to the note.
    EXPECT_EQ(tsv.out,
              "status\trecord\tname\tcompany\tyear\ttitle\tlist_year\tpublisher\tentries\tnote\n"
              "extra\t3\tZork\tInfocom\t1980\t\t\t\t\t\n");
    // A quote in a field is quoted, as import and the csv modules read TSV back.
    const CliRun quoted =
        RunCli({"compare", "GAMES", "list.dat", "-f", "tsv", "--only", "missing"});
    EXPECT_THAT(quoted.out, HasSubstr("missing\t\t\t\t\t\"Tetris, \"\"Classic\"\"\"\t1988\t"));
}

// With no records there is nothing to own or to be extra, so all 4 titles are missing.
TEST_F(CompareCommand, AnEmptyCollectionMissesEverything) {
    WriteCollection("EMPTY", {});
    const CliRun run = RunCli({"compare", "EMPTY", "list.dat", "--only", "missing"});
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.out, HasSubstr("Missing: 4 titles\n"));
    // The text sought is 57 characters long and starts its line, so it ends before the wrap at 80
    // columns could break it.
    EXPECT_THAT(run.out, HasSubstr("0 of 4 titles owned, 4 missing, 0 records not in the list"));
}

struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    const char* list;  // written as bad.dat when not null
    // In the cases below, 1 stands for a file that cannot be read or is refused, and 2 for a wrong
    // option.
    int status;
    const char* err;
};

// Does not build on CompareCommand, since each case brings its own list or none. The test writes a
// collection of one record itself.
class CompareFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CompareFailure, SaysWhatAndWhereWithItsStatus) {
    const FailureCase& c = GetParam();
    // Must come before the files are written, and stays alive until the command has run.
    TempDir dir;
    WriteCollection("GAMES", {Rec("Elite", "", "")});
    if (c.list) WriteText("bad.dat", c.list);
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, c.status);
    // A failed run prints no part of a report, so a caller reading standard output never sees half
    // an answer in these cases.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CompareFailure,
    ::testing::Values(
        FailureCase{"Malformed",
                    {"compare", "GAMES", "bad.dat"},
                    "<datafile>\n<game name=\"a\">\n<description>x</game>\n</datafile>\n",
                    1,
                    "tallybook compare: bad.dat:3: mismatched tag\n"},
        FailureCase{"Entities",
                    {"compare", "GAMES", "bad.dat"},
                    "<?xml version=\"1.0\"?>\n<!DOCTYPE d [\n<!ENTITY a \"aaaa\">\n]>\n"
                    "<datafile/>\n",
                    1,
                    "tallybook compare: bad.dat:3: the list declares an entity (a); a datafile "
                    "needs none\n"},
        FailureCase{"NoList",
                    {"compare", "GAMES", "absent.dat"},
                    nullptr,
                    1,
                    "tallybook compare: absent.dat: cannot open absent.dat: No such file or "
                    "directory\n"},
        FailureCase{"NoCollection",
                    {"compare", "ABSENT", "bad.dat"},
                    "<datafile/>",
                    1,
                    "tallybook compare: File not found: ABSENT\n"},
        FailureCase{"UnknownPart",
                    {"compare", "GAMES", "bad.dat", "--only", "all"},
                    "<datafile/>",
                    2,
                    "tallybook compare: --only: 'all' is not one of owned, near, missing, extra, "
                    "duplicates, demos; see tallybook compare --help\n"}),
    ByCaseName());

// Near records, a demo, and a title whose text holds control characters, in TOSEC's naming.
const char* const kShelfList =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<datafile>\n"
    "<header><name>Atari ST - Games</name></header>\n"
    "<game name=\"Lemmings (1990)(Psygnosis)(Disk 1 of 2)\"/>\n"
    "<game name=\"Lemmings (1990)(Psygnosis)(Disk 2 of 2)\"/>\n"
    "<game name=\"Speedball 2 - Brutal Deluxe (1990)(Renegade)\"/>\n"
    "<game name=\"D\xE9j\xE0 Vu (1985)(ICOM Simulations)\"/>\n"
    "<game name=\"Oids (demo-playable) (1987)(FTL)\"/>\n"
    "<game name=\"Bad&#x9B;2J&#x7F; Title (1991)(Ubi)\"/>\n"
    "</datafile>\n";

// The entries of kShelfList in the text form, in UTF-8 where that list is ISO-8859-1. Blocks are
// written both over several lines and on one, and the rom block has a name of its own that must
// not replace the game's. The last literal is split after \x9B because a hex escape takes in all
// hex digits that follow, so the "2" of "2J" would become part of it.
const char* const kShelfText =
    "clrmamepro (\n\tname \"Atari ST - Games\"\n)\n\n"
    "game (\n\tname \"Lemmings (1990)(Psygnosis)(Disk 1 of 2)\"\n"
    "\trom ( name \"Lemmings (Disk 1).st\" size 737280 crc 01234567 )\n)\n"
    "game (\n\tname \"Lemmings (1990)(Psygnosis)(Disk 2 of 2)\"\n)\n"
    "game ( name \"Speedball 2 - Brutal Deluxe (1990)(Renegade)\" )\n"
    "game ( name \"D\xC3\xA9j\xC3\xA0 Vu (1985)(ICOM Simulations)\" )\n"
    "game ( name \"Oids (demo-playable) (1987)(FTL)\" )\n"
    "game ( name \"Bad\xC2\x9B"
    "2J\x7F Title (1991)(Ubi)\" )\n";

class CompareShelf : public ::testing::Test {
  protected:
    void SetUp() override {
        // By number: 1 is near, its year being off by one; 2 is near, with no subtitle and another
        // company; 3 owns its title in spite of the missing accents and the shorter company; 4 is
        // the demo; 5 is not in the list. Of the 4 counted titles, 1 is owned, 2 are near and 1 is
        // missing; the demo is a fifth, counted apart.
        WriteCollection("ST", {Rec("Lemmings", "Psygnosis", "1991"),
                               Rec("Speedball 2", "The Bitmap Brothers", "1990"),
                               Rec("Deja Vu", "Icom", "1985"), Rec("Oids", "FTL", "1987"),
                               Rec("Captain Blood", "Infogrames", "1988")});
        WriteText("st.dat", kShelfList);
        WriteText("st.txt", kShelfText);
    }
    TempDir dir_;
};

TEST_F(CompareShelf, NearRecordsInEveryFormatWithTheirReasons) {
    const CliRun table = RunCli({"compare", "ST", "st.dat", "--only", "near"});
    EXPECT_EQ(table.status, 0);
    // Each near record with the reason on a line of its own; a cell cut ends in an ellipsis.
    EXPECT_EQ(table.out, R"(Near: 2 records, each beside the title it most likely is
record  name         company            year  title              year  publisher
     1  Lemmings     Psygnosis          1991  Lemmings           1990  Psygnosis
        year differs by 1
     2  Speedball 2  The Bitmap Broth…  1990  Speedball 2 - Br…  1990  Renegade
        subtitle left out, company differs

1 of 4 titles owned, 2 near, 1 missing, 1 record not in the list, 0 titles held
more than once, 1 demo or other kind apart
)");
    // In CSV the reason moves to the note column. The second one contains a comma and is therefore
    // quoted.
    const CliRun csv = RunCli({"compare", "ST", "st.dat", "--only", "near", "-f", "csv"});
    EXPECT_EQ(csv.out,
              "status,record,name,company,year,title,list_year,publisher,entries,note\r\n"
              "near,1,Lemmings,Psygnosis,1991,Lemmings,1990,Psygnosis,2,year differs by 1\r\n"
              "near,2,Speedball 2,The Bitmap Brothers,1990,Speedball 2 - Brutal Deluxe,1990,"
              "Renegade,1,\"subtitle left out, company differs\"\r\n");
    // The same counts as in the table, but on one line: standard error is not wrapped at 80
    // columns here.
    EXPECT_EQ(csv.err,
              "1 of 4 titles owned, 2 near, 1 missing, 1 record not in the list, 0 titles held "
              "more than once, 1 demo or other kind apart\n");
    const CliRun tsv = RunCli({"compare", "ST", "st.dat", "--only", "near", "-f", "tsv"});
    EXPECT_THAT(tsv.out, HasSubstr("near\t1\tLemmings\tPsygnosis\t1991\tLemmings\t1990\t"
                                   "Psygnosis\t2\tyear differs by 1\n"));
    const CliRun json = RunCli({"compare", "ST", "st.dat", "--only", "near", "-f", "json"});
    const nlohmann::json j = nlohmann::json::parse(json.out);
    // --only narrows the parts that are written, not the summary, which still counts the owned
    // title.
    EXPECT_EQ(j["summary"]["near"], 2);
    EXPECT_EQ(j["summary"]["owned"], 1);
    // Must hold before the indexing below, because operator[] on a const json array does not check
    // its bounds.
    ASSERT_EQ(j["near"].size(), 2u);
    EXPECT_EQ(j["near"][1]["record"], 2);
    EXPECT_EQ(j["near"][1]["entry"]["title"], "Speedball 2 - Brutal Deluxe");
    EXPECT_EQ(j["near"][1]["reason"], "subtitle left out, company differs");
    // A part left out by --only has no key at all, unlike a requested part that is empty.
    EXPECT_FALSE(j.contains("owned"));
}

TEST_F(CompareShelf, DemosApartAndControlCharactersOfTheListEscaped) {
    const CliRun run = RunCli({"compare", "ST", "st.dat"});
    EXPECT_THAT(run.out, HasSubstr("Demos and other kinds, apart: 1 title\n"
                                   "title  kind           year  publisher  entries  records\n"
                                   "Oids   demo-playable  1987  FTL              1  4\n"));
    // The C1 control (CSI) and DEL of the list are shown escaped, never sent to the terminal.
    EXPECT_THAT(run.out, HasSubstr("Bad\\u009B2J\\x7F Title  1991"));
    EXPECT_THAT(run.out, Not(HasSubstr("\xC2\x9B")));
    EXPECT_THAT(run.out, Not(HasSubstr("\x7F")));
    // The demo neither owns a title nor is missing; the record that is it is not "not in the list".
    EXPECT_THAT(run.out, HasSubstr("Missing: 1 title\n"));
    // This one is Captain Blood, record 5. Counting Oids here would make it 2.
    EXPECT_THAT(run.out, HasSubstr("Not in the list: 1 record\n"));
    // The status is "demo" for the part "demos", and the kind stands in the note column.
    const CliRun csv = RunCli({"compare", "ST", "st.dat", "--only", "demos", "-f", "csv"});
    EXPECT_EQ(csv.out,
              "status,record,name,company,year,title,list_year,publisher,entries,note\r\n"
              "demo,4,Oids,FTL,1987,Oids,1987,FTL,1,demo-playable\r\n");
}

TEST_F(CompareShelf, TheTextFormAndTheStandardInputGiveTheSameAnswer) {
    // The answer to the XML file is the reference that the other two inputs are compared with.
    const CliRun xml = RunCli({"compare", "ST", "st.dat", "-f", "csv"});
    ASSERT_EQ(xml.status, 0);
    const CliRun text = RunCli({"compare", "ST", "st.txt", "-f", "csv"});
    EXPECT_EQ(text.status, 0);
    // Byte for byte equality also shows that accents and control characters come out the same from
    // ISO-8859-1 and from UTF-8.
    EXPECT_EQ(text.out, xml.out);
    EXPECT_EQ(text.err, xml.err);
    // Points this process's standard input at the file, which the list name "-" then reads.
    ASSERT_NE(std::freopen("st.dat", "rb", stdin), nullptr);
    const CliRun piped = RunCli({"compare", "ST", "-", "-f", "csv"});
    EXPECT_EQ(piped.out, xml.out);
    WriteText("bad.dat", "<datafile>\n<game name=\"a\">\n</datafile>\n");
    // Reopened because the run before has used up the stream; freopen starts the new file at its
    // beginning.
    ASSERT_NE(std::freopen("bad.dat", "rb", stdin), nullptr);
    const CliRun bad = RunCli({"compare", "ST", "-"});
    EXPECT_EQ(bad.status, 1);
    // A list from standard input has no file name, so the message puts "(standard input)" in its
    // place, with the line number as usual.
    EXPECT_EQ(bad.err, "tallybook compare: (standard input):3: mismatched tag\n");
    // stdin belongs to the whole process, so it is moved off the file in the temporary directory
    // before the next test runs.
    ASSERT_NE(std::freopen("/dev/null", "rb", stdin), nullptr);
}

TEST(CompareNames, AListsNameIsShownWithItsControlCharactersEscaped) {
    TempDir dir;
    WriteCollection("GAMES", {Rec("Elite", "", "")});
    // Holds ESC, BEL and U+009B, which a terminal would act on if printed raw. On Unix a file name
    // may hold any byte but a slash and NUL, so such a file can exist.
    const std::string name = "l\x1B]0;PWN\x07\x1B[2J\xC2\x9B.xml";
    WriteText(name, "<datafile>\n<game name=\"a\">\n</datafile>\n");
    const CliRun bad = RunCli({"compare", "GAMES", name});
    EXPECT_EQ(bad.status, 1);
    // The name in front of the line number is escaped, while printable characters between the
    // controls stay as they are.
    EXPECT_EQ(bad.err,
              "tallybook compare: l\\x1B]0;PWN\\x07\\x1B[2J\\u009B.xml:3: mismatched tag\n");
    // This message contains the name twice, as the subject and within the reason, and both must be
    // escaped.
    const CliRun absent = RunCli({"compare", "GAMES", name + "x"});
    EXPECT_EQ(absent.err,
              "tallybook compare: l\\x1B]0;PWN\\x07\\x1B[2J\\u009B.xmlx: cannot open "
              "l\\x1B]0;PWN\\x07\\x1B[2J\\u009B.xmlx: No such file or directory\n");
}

}  // namespace
}  // namespace tally::test

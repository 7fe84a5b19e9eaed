// SPDX-License-Identifier: MIT
// tallybook compare: the report in its four formats, its parts, and the lists it refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/case_names.h"
#include "support/cli_run.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using ::testing::HasSubstr;

CollectionRecord Rec(const std::string& name, const std::string& company, const std::string& year) {
    CollectionRecord r;
    SetFieldText(r, 1, name);
    SetFieldText(r, 2, company);
    SetFieldText(r, 4, year);
    return r;
}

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
    void SetUp() override {
        WriteCollection("GAMES", {Rec("Secret of Monkey Isl", "Lucasfilm Games", "1990"),
                                  Rec("ELITE", "Acornsoft", ""), Rec("Zork", "Infocom", "1980"),
                                  Rec("elite", "", "1985"),
                                  Rec("CAFE OL\x90", "", "")});  // CAFE OLÉ in code page 437
        WriteText("list.dat", kList);
    }
    TempDir dir_;
};

TEST_F(CompareCommand, TableHasTheFourPartsAndTheCounts) {
    const CliRun run = RunCli({"compare", "GAMES", "list.dat"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, R"(Owned: 3 titles, held by 4 records
record  name                  company          year  title                         year  publisher
     1  Secret of Monkey Isl  Lucasfilm Games  1990  Secret of Monkey Island, The  1990  Lucasfilm Games
     2  ELITE                 Acornsoft              Elite                         1985  Acornsoft
     4  elite                                  1985  Elite                         1985  Acornsoft
     5  CAFE OLÉ                                     Café Olé                      1991  Ubi Soft

Missing: 1 title
title              year  publisher   entries
Tetris, "Classic"  1988  Mirrorsoft        1

Not in the list: 1 record
record  name  company  year
     3  Zork  Infocom  1980

Held more than once: 1 title
title  year  publisher  records
Elite  1985  Acornsoft  2 4

3 of 4 titles owned, 1 missing, 1 record not in the list, 1 title held more than once
)");
}

struct OnlyCase {
    const char* name;
    const char* only;
    const char* csv;  // the rows after the header
};

class CompareOnly : public CompareCommand, public ::testing::WithParamInterface<OnlyCase> {};
using test::PrintTo;

TEST_P(CompareOnly, CsvHoldsThatPartAlone) {
    const OnlyCase& c = GetParam();
    const CliRun run = RunCli({"compare", "GAMES", "list.dat", "--only", c.only, "-f", "csv"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("status,record,name,company,year,title,list_year,publisher,"
                                   "entries\r\n") +
                           c.csv);
    // The counts stay out of the rows.
    EXPECT_EQ(run.err,
              "3 of 4 titles owned, 1 missing, 1 record not in the list, 1 title held more than "
              "once\n");
}

INSTANTIATE_TEST_SUITE_P(
    Parts, CompareOnly,
    ::testing::Values(
        OnlyCase{"Owned", "owned",
                 "owned,1,Secret of Monkey Isl,Lucasfilm Games,1990,\"Secret of Monkey Island, "
                 "The\",1990,Lucasfilm Games,2\r\n"
                 "owned,2,ELITE,Acornsoft,,Elite,1985,Acornsoft,1\r\n"
                 "owned,4,elite,,1985,Elite,1985,Acornsoft,1\r\n"
                 "owned,5,CAFE OLÉ,,,Café Olé,1991,Ubi Soft,1\r\n"},
        OnlyCase{"Missing", "MISSING",
                 "missing,,,,,\"Tetris, \"\"Classic\"\"\",1988,Mirrorsoft,1\r\n"},
        OnlyCase{"Extra", "extra", "extra,3,Zork,Infocom,1980,,,,\r\n"},
        OnlyCase{"Duplicates", "duplicates",
                 "duplicate,2,ELITE,Acornsoft,,Elite,1985,Acornsoft,1\r\n"
                 "duplicate,4,elite,,1985,Elite,1985,Acornsoft,1\r\n"}),
    ByCaseName());

TEST_F(CompareCommand, JsonHasTheSummaryAndEveryPart) {
    const CliRun run = RunCli({"compare", "GAMES", "list.dat", "--format", "json"});
    ASSERT_EQ(run.status, 0);
    const nlohmann::json j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["summary"], nlohmann::json::parse(R"({"titles": 4, "records": 5, "owned": 3,
        "missing": 1, "extra": 1, "duplicates": 1})"));
    EXPECT_EQ(j["owned"].size(), 4u);
    EXPECT_EQ(j["owned"][0]["entry"]["entries"],
              nlohmann::json::parse(
                  R"(["Secret of Monkey Island, The v1.1 (1990)(Lucasfilm Games)(Disk 1 of 4)[!]",
                  "Secret of Monkey Island, The v1.1 (1990)(Lucasfilm Games)(Disk 2 of 4)[!]"])"));
    EXPECT_EQ(j["missing"][0]["title"], "Tetris, \"Classic\"");
    EXPECT_EQ(j["extra"][0]["record"], 3);
    EXPECT_EQ(j["duplicates"][0]["records"], nlohmann::json::parse("[2, 4]"));
    const CliRun tsv = RunCli({"compare", "GAMES", "list.dat", "-f", "tsv", "--only", "extra"});
    EXPECT_EQ(tsv.out,
              "status\trecord\tname\tcompany\tyear\ttitle\tlist_year\tpublisher\tentries\n"
              "extra\t3\tZork\tInfocom\t1980\t\t\t\t\n");
    // A quote in a field is quoted, as import and the csv modules read TSV back.
    const CliRun quoted =
        RunCli({"compare", "GAMES", "list.dat", "-f", "tsv", "--only", "missing"});
    EXPECT_THAT(quoted.out, HasSubstr("missing\t\t\t\t\t\"Tetris, \"\"Classic\"\"\"\t1988\t"));
}

TEST_F(CompareCommand, AnEmptyCollectionMissesEverything) {
    WriteCollection("EMPTY", {});
    const CliRun run = RunCli({"compare", "EMPTY", "list.dat", "--only", "missing"});
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.out, HasSubstr("Missing: 4 titles\n"));
    EXPECT_THAT(run.out, HasSubstr("0 of 4 titles owned, 4 missing, 0 records not in the list"));
}

struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    const char* list;  // written as bad.dat when not null
    int status;
    const char* err;
};

class CompareFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CompareFailure, SaysWhatAndWhereWithItsStatus) {
    const FailureCase& c = GetParam();
    TempDir dir;
    WriteCollection("GAMES", {Rec("Elite", "", "")});
    if (c.list) WriteText("bad.dat", c.list);
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, c.status);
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
                    "tallybook compare: --only: 'all' is not one of owned, missing, extra, "
                    "duplicates; see tallybook compare --help\n"}),
    ByCaseName());

}  // namespace
}  // namespace tally::test

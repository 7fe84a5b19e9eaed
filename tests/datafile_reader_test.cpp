// SPDX-License-Identifier: MIT
// Reading a reference list: its entries, the names of its convention, and the lists it refuses
// (malformed, or declaring entities) with the line of the fault.
#include "reports/datafile_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "reports/datafile_name.h"
#include "support/case_names.h"
#include "support/cli_run.h"
#include "support/harness.h"

namespace tally::test {
namespace {

TEST(DatafileReader, ReadsGamesAndMachinesWithTheirTexts) {
    const Datafile list = ParseDatafile(
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE datafile PUBLIC \"-//Lists//DTD Datafile//EN\" "
        "\"http://example.invalid/datafile.dtd\">\n"
        "<datafile>\n"
        "  <header><name>Amiga &amp; friends</name><description>x</description></header>\n"
        "  <game name=\"Elite (1985)(Acornsoft)\">\n"
        "    <description>Elite &lt;disk&gt; &#233;&#x00E9; &quot;q&quot; "
        "&apos;a&apos;</description>\n"
        "    <rom name=\"elite.adf\" size=\"901120\"><description>not this</description></rom>\n"
        "  </game>\n"
        "  <machine name=\"pacman\"><description>Pac-Man</description><year>1980</year>"
        "<manufacturer>Namco</manufacturer></machine>\n"
        "  <game name=\"Caf\xC3\xA9\"/>\n"
        "</datafile>\n");
    EXPECT_EQ(list.name, "Amiga & friends");
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[0].name, "Elite (1985)(Acornsoft)");
    EXPECT_EQ(list.entries[0].description, "Elite <disk> \xC3\xA9\xC3\xA9 \"q\" 'a'");
    EXPECT_EQ(list.entries[0].line, 5);
    EXPECT_EQ(list.entries[1].description, "Pac-Man");
    EXPECT_EQ(list.entries[1].year, "1980");
    EXPECT_EQ(list.entries[1].manufacturer, "Namco");
    EXPECT_EQ(list.entries[2].name, "Caf\xC3\xA9");
    EXPECT_EQ(list.entries[2].description, "");
}

struct RefusedCase {
    const char* name;
    const char* text;
    std::int64_t line;
    const char* why;  // part of the message
};

class RefusedList : public ::testing::TestWithParam<RefusedCase> {};
using test::PrintTo;

TEST_P(RefusedList, SaysWhereAndWhat) {
    const RefusedCase& c = GetParam();
    try {
        ParseDatafile(c.text);
        FAIL() << "read a list it should refuse";
    } catch (const DatafileError& error) {
        EXPECT_EQ(error.line(), c.line);
        EXPECT_NE(std::string(error.what()).find(c.why), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RefusedList,
    ::testing::Values(
        RefusedCase{"Unclosed", "<datafile>\n<game name=\"a\">\n</datafile>\n", 3,
                    "mismatched tag"},
        RefusedCase{"Empty", "", 1, "no element found"},
        RefusedCase{"NotADatafile", "<?xml version=\"1.0\"?>\n<html><game name=\"a\"/></html>", 2,
                    "<html>, not <datafile>"},
        RefusedCase{"UnknownEntity", "<datafile>\n<game name=\"&nbsp;\"/></datafile>", 2,
                    "undefined entity"},
        RefusedCase{"InternalEntity", "<!DOCTYPE datafile [\n<!ENTITY who \"me\">\n]>\n<datafile/>",
                    2, "declares an entity (who)"},
        RefusedCase{"ExternalEntity",
                    "<!DOCTYPE datafile [\n<!ENTITY secret SYSTEM \"file:///etc/passwd\">\n]>\n"
                    "<datafile><game name=\"&secret;\"/></datafile>",
                    2, "declares an entity (secret)"},
        RefusedCase{"ParameterEntity",
                    "<!DOCTYPE datafile [\n<!ENTITY % remote SYSTEM \"http://example.invalid/\">\n"
                    "%remote;\n]>\n<datafile/>",
                    2, "declares an entity (remote)"},
        RefusedCase{"EntityFromTheExternalSubset",
                    "<!DOCTYPE datafile SYSTEM \"list.dtd\">\n<datafile>\n"
                    "<game name=\"&fromdtd;\"/></datafile>",
                    3, "unknown entity &fromdtd;"},
        RefusedCase{"NotXml", "game,name\nElite,1985\n", 1, "syntax error"}),
    ByCaseName());

// A billion laughs: ten entities of ten each would expand to 10^9 copies.
TEST(DatafileReader, RefusesAnExpandingListAtItsFirstDeclarationAtOnce) {
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile [\n<!ENTITY lol0 \"lol\">\n";
    for (int i = 1; i < 10; ++i) {
        text += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) text += "&lol" + std::to_string(i - 1) + ";";
        text += "\">\n";
    }
    text += "]>\n<datafile><game name=\"&lol9;\"/></datafile>\n";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(
        {
            try {
                ParseDatafile(text);
            } catch (const DatafileError& error) {
                EXPECT_EQ(error.line(), 3);
                throw;
            }
        },
        DatafileError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(DatafileReader, ReadsAFileInBlocksAndNamesOneItCannotOpen) {
    TempDir dir;
    std::string text = "<datafile>\n";
    for (int i = 0; i < 5000; ++i)
        text += "<game name=\"Title " + std::to_string(i) + " (1990)(Maker)\"><rom name=\"" +
                std::string(20, 'r') + "\"/></game>\n";
    text += "</datafile>\n";
    ASSERT_GT(text.size(), 3u << 16);  // more than one block
    WriteText("list.dat", text);
    const Datafile list = ReadDatafile("list.dat");
    ASSERT_EQ(list.entries.size(), 5000u);
    EXPECT_EQ(list.entries[4999].name, "Title 4999 (1990)(Maker)");
    EXPECT_EQ(list.entries[4999].line, 5001);

    try {
        ReadDatafile("absent.dat");
        FAIL();
    } catch (const DatafileError& error) {
        EXPECT_EQ(error.line(), 0);
        EXPECT_STREQ(error.what(), "cannot open absent.dat: No such file or directory");
    }
    std::filesystem::create_directory("folder.dat");
    EXPECT_THROW(ReadDatafile("folder.dat"), DatafileError);
}

struct NameCase {
    const char* name;
    const char* entry;
    const char* title;
    const char* year;
    const char* publisher;
};

class EntryNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(EntryNames, SplitIntoTitleYearAndPublisher) {
    const NameCase& c = GetParam();
    const EntryName split = SplitEntryName(c.entry);
    EXPECT_EQ(split.title, c.title);
    EXPECT_EQ(split.year, c.year);
    EXPECT_EQ(split.publisher, c.publisher);
}

INSTANTIATE_TEST_SUITE_P(
    Names, EntryNames,
    ::testing::Values(
        NameCase{"VersionDiskAndFlags",
                 "Secret of Monkey Island, The v1.1 (1990)(Lucasfilm Games)(Disk 1 of 4)[!]",
                 "Secret of Monkey Island, The", "1990", "Lucasfilm Games"},
        NameCase{"Demo", "Elite (demo) (1985)(Acornsoft)", "Elite", "1985", "Acornsoft"},
        NameCase{"KioskDemo", "Elite (demo-kiosk) (1985)(Acornsoft)", "Elite", "1985", "Acornsoft"},
        NameCase{"FullDateAndSystem", "Tetris (1988-05-12)(Mirrorsoft)(PAL)[cr CSL]", "Tetris",
                 "1988", "Mirrorsoft"},
        NameCase{"UnknownDigitsAndPublisher", "Lost Game (19xx)(-)", "Lost Game", "19xx", ""},
        NameCase{"Revision", "Frontier Rev 2 (1993)(Konami)", "Frontier", "1993", "Konami"},
        NameCase{"VersionWordKeptInsideTitle", "Elite v2 Plus (1990)(Firebird)", "Elite v2 Plus",
                 "1990", "Firebird"},
        NameCase{"OutsideTheConvention", "Super Mario Bros. (World)", "Super Mario Bros.", "", ""},
        NameCase{"NoGroupsAtAll", "Pac-Man", "Pac-Man", "", ""},
        NameCase{"OnlyGroups", "(1990)(Nobody)", "(1990)(Nobody)", "", ""},
        NameCase{"UnclosedGroup", "Title (1990)(Maker", "Title", "1990", ""}),
    ByCaseName());

}  // namespace
}  // namespace tally::test

// SPDX-License-Identifier: MIT
// Reading a reference list: its entries, the names of its convention, and the lists it refuses
// (malformed, or declaring entities) with the line of the fault.
#include "reports/datafile_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "reports/datafile_name.h"
#include "support/case_names.h"
#include "support/cli_run.h"
#include "support/harness.h"

namespace tally::test {
namespace {

// Covers both kinds of entry in one list, with texts from attributes and from child elements.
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
    // The list's name comes from the header, with its entity decoded; the header does not count as
    // an entry, which leaves three.
    EXPECT_EQ(list.name, "Amiga & friends");
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[0].name, "Elite (1985)(Acornsoft)");
    // The decimal and the hexadecimal reference both give é, two bytes each in UTF-8. The
    // description inside rom is deeper than the game's own and must not replace or extend it.
    EXPECT_EQ(list.entries[0].description, "Elite <disk> \xC3\xA9\xC3\xA9 \"q\" 'a'");
    // The line where the game tag starts, counted from 1. The DOCTYPE is two literals in the
    // source but one line of the list.
    EXPECT_EQ(list.entries[0].line, 5);
    EXPECT_EQ(list.entries[1].description, "Pac-Man");
    EXPECT_EQ(list.entries[1].year, "1980");
    EXPECT_EQ(list.entries[1].manufacturer, "Namco");
    EXPECT_EQ(list.entries[2].name, "Caf\xC3\xA9");
    // An entry without a description gets an empty text, not one carried over from the entry
    // before.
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
        // Reached only if the parser accepts the text; without it such a case would pass with
        // nothing checked.
        FAIL() << "read a list it should refuse";
    } catch (const DatafileError& error) {
        EXPECT_EQ(error.line(), c.line);
        // Looks for a part of the message, so that the words around it may change. The message
        // itself is printed on failure.
        EXPECT_NE(std::string(error.what()).find(c.why), std::string::npos) << error.what();
    }
}

// Declaring an entity is enough for a refusal, at the declaration's line and whether or not it is
// used. An undeclared one is different: with no DTD it is an XML error, but where a DTD outside
// the list is named, XML lets a parser skip the reference, and the message "unknown entity
// &fromdtd;" covers that case. "NotXml" begins with < and gets an XML error, while "NeitherForm"
// does not and gets the message of the text form.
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
        RefusedCase{"NotXml", "<game,name\nElite,1985\n", 1, "not well-formed"},
        // Neither form: read as the text form, which says what it found.
        RefusedCase{"NeitherForm", "game,name\nElite,1985\n", 1,
                    "\"game,name\" is not followed by ("}),
    ByCaseName());

// A billion laughs: ten entities of ten each would expand to 10^9 copies.
TEST(DatafileReader, RefusesAnExpandingListAtItsFirstDeclarationAtOnce) {
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile [\n<!ENTITY lol0 \"lol\">\n";
    for (int i = 1; i < 10; ++i) {
        text += "<!ENTITY lol" + std::to_string(i) + " \"";
        // Each level refers ten times to the one before, so lol1 stands for 10 copies of lol0,
        // lol2 for 100 and lol9 for 10^9.
        for (int k = 0; k < 10; ++k) text += "&lol" + std::to_string(i - 1) + ";";
        text += "\">\n";
    }
    text += "]>\n<datafile><game name=\"&lol9;\"/></datafile>\n";
    // The steady clock is used because a change of the system time cannot affect it.
    const auto start = std::chrono::steady_clock::now();
    // The inner handler checks the line and throws the same exception on, since EXPECT_THROW needs
    // to see it leave the block.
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
    // A generous limit for reading a few declarations, yet far too short for writing out some 3 *
    // 10^9 characters.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(DatafileReader, ReadsAFileInBlocksAndNamesOneItCannotOpen) {
    TempDir dir;
    std::string text = "<datafile>\n";
    // About 80 bytes per entry gives roughly 400,000 bytes, so some entries are likely to lie
    // across the edge of a block.
    for (int i = 0; i < 5000; ++i)
        text += "<game name=\"Title " + std::to_string(i) + " (1990)(Maker)\"><rom name=\"" +
                std::string(20, 'r') + "\"/></game>\n";
    text += "</datafile>\n";
    // 3 << 16 is 196,608 bytes. The check guards the test itself: were the entries made shorter,
    // the list might no longer need several blocks.
    ASSERT_GT(text.size(), 3u << 16);  // more than one block
    WriteText("list.dat", text);
    Datafile list;
    ReadDatafile("list.dat", list);
    ASSERT_EQ(list.entries.size(), 5000u);
    EXPECT_EQ(list.entries[4999].name, "Title 4999 (1990)(Maker)");
    EXPECT_EQ(list.entries[4999].line, 5001);

    try {
        ReadDatafile("absent.dat", list);
        FAIL();
    } catch (const DatafileError& error) {
        EXPECT_EQ(error.line(), 0);
        EXPECT_STREQ(error.what(), "cannot open absent.dat: No such file or directory");
    }
    // On Linux a directory can be opened for reading and fails only when it is read, so this
    // covers an error that comes after a successful opening.
    std::filesystem::create_directory("folder.dat");
    EXPECT_THROW(ReadDatafile("folder.dat", list), DatafileError);
}

struct NameCase {
    const char* name;
    const char* entry;
    const char* title;
    const char* year;
    const char* publisher;
    // Empty for an ordinary release; the default lets the cases without a kind leave it out.
    const char* kind = "";
};

class EntryNames : public ::testing::TestWithParam<NameCase> {};

// Compares all four parts in each case, so a word taken from the title must turn up in the right
// part or in none.
TEST_P(EntryNames, SplitIntoTitleYearAndPublisher) {
    const NameCase& c = GetParam();
    const EntryName split = SplitEntryName(c.entry);
    EXPECT_EQ(split.title, c.title);
    EXPECT_EQ(split.year, c.year);
    EXPECT_EQ(split.publisher, c.publisher);
    EXPECT_EQ(split.kind, c.kind);
}

// A version or revision is dropped only at the end of the title: "v1.1 Rev 1" goes entirely,
// "Elite v2 Plus" keeps its v2, and a lone "r" without a number stays. The publisher is the group
// after the year, so "(Demo Soft)" is no kind, and "(-)" gives an empty publisher. A full date is
// cut to its year and "19xx" is kept as it is. A name made of groups alone becomes the title
// whole, so the title is not left empty, and a group that is never closed is ignored.
INSTANTIATE_TEST_SUITE_P(
    Names, EntryNames,
    ::testing::Values(
        NameCase{"VersionDiskAndFlags",
                 "Secret of Monkey Island, The v1.1 (1990)(Lucasfilm Games)(Disk 1 of 4)[!]",
                 "Secret of Monkey Island, The", "1990", "Lucasfilm Games"},
        NameCase{"Demo", "Elite (demo) (1985)(Acornsoft)", "Elite", "1985", "Acornsoft", "demo"},
        NameCase{"KioskDemo", "Elite (demo-kiosk) (1985)(Acornsoft)", "Elite", "1985", "Acornsoft",
                 "demo-kiosk"},
        NameCase{"BetaAfterTheRegion", "Elite (Europe) (Beta)", "Elite", "", "", "Beta"},
        NameCase{"PublisherNamedDemoIsThePublisher", "Elite (1985)(Demo Soft)", "Elite", "1985",
                 "Demo Soft"},
        NameCase{"TosecRevision", "Zork I - The Great Underground Empire r88 (1986)(Infocom)",
                 "Zork I - The Great Underground Empire", "1986", "Infocom"},
        NameCase{"RevLetter", "Yukon rev A (1989)(Atari)", "Yukon", "1989", "Atari"},
        NameCase{"VersionThenRevision", "Yukon v1.1 Rev 1 (1989)(Atari)", "Yukon", "1989", "Atari"},
        NameCase{"RWordIsNoRevision", "Hunt for Red October r (1990)(Grandslam)",
                 "Hunt for Red October r", "1990", "Grandslam"},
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

// The text form and the XML of the same entries, and the XML in each encoding it may declare:
// the same entries, the same texts.
TEST(DatafileReader, TheTextFormAndEveryEncodingGiveTheSameEntries) {
    // The reference for the comparisons below: one entry with everything in its name, one with
    // year and manufacturer in elements.
    const Datafile xml = ParseDatafile(
        "<?xml version=\"1.0\"?>\n<datafile><header><name>Atari ST - Games</name></header>\n"
        "<game name=\"D\xC3\xA9j\xC3\xA0 Vu (1985)(Icom)\"><description>D\xC3\xA9j\xC3\xA0 Vu"
        "</description><rom name=\"a.st\" size=\"1\"/></game>\n"
        "<machine name=\"pacman\"><description>Pac-Man</description><year>1980</year>"
        "<manufacturer>Namco</manufacturer></machine>\n</datafile>\n");
    ASSERT_EQ(xml.entries.size(), 2u);
    // Compares another reading with the reference text by text. Line numbers are left out, since
    // the forms spread the same entries over different lines.
    auto same = [&](const Datafile& other, const char* form) {
        // Adds the name of the form to a failure, which would otherwise point to the same lines
        // for all of them.
        SCOPED_TRACE(form);
        EXPECT_EQ(other.name, xml.name);
        // An ASSERT, so that a different count leaves the lambda before the loop indexes past the
        // end of the shorter list. It needs the lambda to return void.
        ASSERT_EQ(other.entries.size(), xml.entries.size());
        for (std::size_t i = 0; i < xml.entries.size(); ++i) {
            EXPECT_EQ(other.entries[i].name, xml.entries[i].name);
            EXPECT_EQ(other.entries[i].description, xml.entries[i].description);
            EXPECT_EQ(other.entries[i].year, xml.entries[i].year);
            EXPECT_EQ(other.entries[i].manufacturer, xml.entries[i].manufacturer);
        }
    };
    // Values may be quoted or bare, and blocks may take one line or several. The name inside rom
    // must not become the game's, and a header key such as version is passed over. In the Latin-1
    // list further down, a "resource" block counts as an entry just as "machine" does.
    same(ParseDatafile("clrmamepro (\n\tname \"Atari ST - Games\"\n\tversion 2024\n)\n\n"
                       "game (\n\tname \"D\xC3\xA9j\xC3\xA0 Vu (1985)(Icom)\"\n"
                       "\tdescription \"D\xC3\xA9j\xC3\xA0 Vu\"\n"
                       "\trom ( name a.st size 1 crc 0123abcd )\n)\n\n"
                       "machine ( name pacman description \"Pac-Man\" year 1980 "
                       "manufacturer \"Namco\" )\n"),
         "text");
    // An older text list in ISO-8859-1: its bytes that are not UTF-8 read as Latin-1.
    same(ParseDatafile(
             "clrmamepro ( name \"Atari ST - Games\" )\n"
             "game ( name \"D\xE9j\xE0 Vu (1985)(Icom)\" description \"D\xE9j\xE0 Vu\" )\n"
             "resource ( name pacman description Pac-Man year 1980 manufacturer Namco )\n"),
         "text in Latin-1");
    // Here the declaration names the encoding, so the single bytes E9 and E0 must come out as the
    // two-byte é and à of the reference.
    same(
        ParseDatafile("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<datafile><header><name>"
                      "Atari ST - Games</name></header>\n<game name=\"D\xE9j\xE0 Vu (1985)(Icom)\">"
                      "<description>D\xE9j\xE0 Vu</description></game>\n<machine name=\"pacman\">"
                      "<description>Pac-Man</description><year>1980</year><manufacturer>Namco"
                      "</manufacturer></machine>\n</datafile>\n"),
        "ISO-8859-1");
    // UTF-16 little-endian with its byte-order mark.
    const std::string utf8 =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<datafile><header><name>Atari ST - Games"
        "</name></header><game name=\"D\xC3\xA9j\xC3\xA0 Vu (1985)(Icom)\"><description>"
        "D\xC3\xA9j\xC3\xA0 Vu</description></game><machine name=\"pacman\"><description>"
        "Pac-Man</description><year>1980</year><manufacturer>Namco</manufacturer></machine>"
        "</datafile>";
    // FF FE is the byte-order mark of little-endian UTF-16.
    std::string utf16 = "\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // The cast to unsigned char keeps a byte above 7F from becoming a huge value where char is
        // signed.
        unsigned ch = static_cast<unsigned char>(utf8[i]);
        // Joins a two-byte sequence into one character and steps over its second byte: C3 A9 gives
        // C0 | 29 = E9, which is é. It handles the lead byte C3 alone, so a character beyond
        // U+00FF in the text above would come out wrong.
        if (ch == 0xC3) ch = 0xC0 | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
        // Low byte first, then a high byte of zero, which is right because no character here
        // exceeds U+00FF.
        utf16 += static_cast<char>(ch);
        utf16 += '\0';
    }
    same(ParseDatafile(utf16), "UTF-16");
}

// A list in UTF-16 that names a DTD outside it (as the lists of TOSEC do) keeps the entities
// of its names, in either byte order.
TEST(DatafileReader, ReadsTheEntitiesOfAUtf16ListWithAnOutsideDtd) {
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD "
        "ROM Management Datafile//EN\" \"http://www.logiqx.com/Dats/datafile.dtd\">\n<datafile>"
        "<game name=\"Tom &amp; Jerry&#x21; (1990)(Magic Bytes)\"/></datafile>";
    // The same text runs in both byte orders; the trace tells which one failed.
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        std::string utf16 = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char ch : text) {
            // The braces make a string of these two characters, the zero included. One byte of
            // each pair can be zero because the text is plain ASCII.
            utf16 += little ? std::string{ch, '\0'} : std::string{'\0', ch};
        }
        const Datafile list = ParseDatafile(utf16);
        ASSERT_EQ(list.entries.size(), 1u);
        // Both the named &amp; and the numeric &#x21; must be decoded. Naming an outside DTD is no
        // reason to refuse a list that uses no entity beyond these.
        EXPECT_EQ(list.entries[0].name, "Tom & Jerry! (1990)(Magic Bytes)");
    }
}

struct TextFaultCase {
    const char* name;
    const char* text;
    std::int64_t line;
    // The whole message, unlike in RefusedCase: it is compared with EXPECT_STREQ.
    const char* why;
};

class RefusedTextList : public ::testing::TestWithParam<TextFaultCase> {};

TEST_P(RefusedTextList, SaysWhereAndWhat) {
    const TextFaultCase& c = GetParam();
    try {
        ParseDatafile(c.text);
        FAIL() << "read";
    } catch (const DatafileError& error) {
        EXPECT_EQ(error.line(), c.line);
        EXPECT_STREQ(error.what(), c.why);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedTextList,
    ::testing::Values(
        TextFaultCase{"Unclosed", "clrmamepro ( name x )\ngame (\n name \"a\"\n", 2,
                      "the block that begins here is never closed"},
        TextFaultCase{"StringAcrossALine", "game (\n name \"a\n\" )\n", 2,
                      "a line ends inside a quoted value"},
        TextFaultCase{"KeyWithoutValue", "game ( name \"a\" year )\n", 1, "\"year\" has no value"},
        TextFaultCase{"StrayClose", "game ( name a )\n)\n", 2, "a ) that closes no block"},
        TextFaultCase{"PlainText", "hello world\n", 1, "\"hello\" is not followed by ("}),
    ByCaseName());

TEST(DatafileReader, ReadsTheListFromTheStandardInput) {
    TempDir dir;
    WriteText("list.txt", "game ( name \"Elite (1985)(Acornsoft)\" )\n");
    // ReadDatafile takes "-" for standard input, so stdin is first pointed at the file. An ASSERT,
    // because a failed freopen leaves no list to read.
    ASSERT_NE(std::freopen("list.txt", "rb", stdin), nullptr);
    Datafile list;
    ReadDatafile("-", list);
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].name, "Elite (1985)(Acornsoft)");
    // Leaves stdin on an empty source for tests that run later in the same process, and closes the
    // file in the temporary directory.
    ASSERT_NE(std::freopen("/dev/null", "rb", stdin), nullptr);
}

}  // namespace
}  // namespace tally::test

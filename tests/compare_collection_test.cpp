// SPDX-License-Identifier: MIT
// Matching records against a reference list: the rules of a title's name, the narrowing by year
// and company, the near matches and their reasons, the kinds kept apart, and the answers.
#include "reports/compare_collection.h"

#include <gtest/gtest.h>

#include "reports/datafile_reader.h"
#include "support/case_names.h"

namespace tally::test {
namespace {

// Matches records against small XML reference lists and checks which listed title each one lands
// on, how well it fits, and the totals over a collection. The helper here builds a record from a
// name, a company and a year; ParseDatafile reads the list, and CompareWithList groups its entries
// into titles and assigns the records. The result is then asked by record number, counted from 1,
// or by title index, counted from 0. Single rules are tested with one record against one entry,
// later tests with several records together, because a title already held can send the next record
// elsewhere.
CollectionRecord Rec(const std::string& name, const std::string& company = "",
                     const std::string& year = "") {
    CollectionRecord r;
    SetFieldText(r, 1, name);
    SetFieldText(r, 2, company);
    SetFieldText(r, 4, year);
    return r;
}

struct MatchCase {
    const char* name;
    CollectionRecord record;
    const char* entry;  // one <game> element
    // Owned means the name fits and neither year nor company disagrees; Near, that the title is
    // recognised but a year, a company or a subtitle is off; Apart, that only a demo of it is
    // listed; None, that nothing fits.
    MatchKind kind;
};

class TitleMatch : public ::testing::TestWithParam<MatchCase> {};
using test::PrintTo;

TEST_P(TitleMatch, RecordAgainstOneEntry) {
    const MatchCase& c = GetParam();
    const Datafile list = ParseDatafile(std::string("<datafile>") + c.entry + "</datafile>");
    const Comparison result = CompareWithList({c.record}, list);
    ASSERT_EQ(result.titles().size(), 1u);
    // The kinds are compared as ints so that a failure prints plain numbers.
    EXPECT_EQ(static_cast<int>(result.MatchOf(1).kind), static_cast<int>(c.kind));
    // A near or apart record raises neither count: it does not own the title, yet it is not
    // foreign to the list either.
    EXPECT_EQ(result.OwnedCount(), c.kind == MatchKind::Owned ? 1u : 0u);
    EXPECT_EQ(result.ExtraCount(), c.kind == MatchKind::None ? 1u : 0u);
}

// One entry that carries a moved article, a version, a year, a publisher, a disk number and a dump
// flag, so the rows using it also show that these do not get in the way of the name.
const char* const kMonkey =
    "<game name=\"Secret of Monkey Island, The v1.1 (1990)(Lucasfilm Games)(Disk 1 of 4)[!]\"/>";
constexpr MatchKind kOwned = MatchKind::Owned, kNear = MatchKind::Near, kNone = MatchKind::None;

// A name of exactly 20 characters may have been cut and matches as a beginning: "Secret of Monkey
// Isl" is owned, while "Secret of Monkey", 16 long, is taken as whole and matches nothing. In
// "Monkey Island Two, T" the final T is the cut start of "The". A year or company missing on
// either side does not count against a record, and 198x accepts 1984. The Strasse name is split
// into two literals because a hex escape swallows every hex digit after it, and e is one.
INSTANTIATE_TEST_SUITE_P(
    Rules, TitleMatch,
    ::testing::Values(
        MatchCase{"CaseAndSpacing", Rec("ELITE"), "<game name=\"elite\"/>", kOwned},
        MatchCase{"Punctuation", Rec("Pac Man!"), "<game name=\"Pac-Man\"/>", kOwned},
        // é in code page 437 beside é in UTF-8, and an unaccented e
        MatchCase{"AccentsBothWays", Rec("Caf\x82 Ol\x82"), "<game name=\"CAFE OL\xC3\x89\"/>",
                  kOwned},
        MatchCase{"SharpS",
                  Rec("Stra\xE1"
                      "e"),
                  "<game name=\"Strasse\"/>", kOwned},
        MatchCase{"RomanAgainstArabic", Rec("Ultima IV"), "<game name=\"Ultima 4\"/>", kOwned},
        MatchCase{"TwentyIsTheLastNumeral", Rec("Game XX"), "<game name=\"Game 20\"/>", kOwned},
        MatchCase{"AmpersandIsAnd", Rec("Dungeons & Dragons"),
                  "<game name=\"Dungeons and Dragons\"/>", kOwned},
        MatchCase{"MovedArticleInTheList", Rec("The Secret of Monkey"), kMonkey, kOwned},
        MatchCase{"MovedArticleCut", Rec("Secret of Monkey Isl"), kMonkey, kOwned},
        MatchCase{"MovedArticleInTheRecord", Rec("Lemmings, The"), "<game name=\"The Lemmings\"/>",
                  kOwned},
        MatchCase{"MovedArticleCutInTheRecord", Rec("Monkey Island Two, T"),
                  "<game name=\"Monkey Island Two Plus, The\"/>", kOwned},
        MatchCase{"NoArticleOnOneSide", Rec("Secret of Monkey Island"), kMonkey, kOwned},
        MatchCase{"OtherArticle", Rec("A Secret of Monkey Island"), kMonkey, kNone},
        MatchCase{"ShortNameIsNotABeginning", Rec("Secret of Monkey"), kMonkey, kNone},
        MatchCase{"LongerThanTheTitle", Rec("Elite Plus"), "<game name=\"Elite\"/>", kNone},
        MatchCase{"HyphenIsNoArticle", Rec("Train"), "<game name=\"A-Train\"/>", kNone},
        MatchCase{"DescriptionFirst", Rec("Pac-Man"),
                  "<machine name=\"pacman\"><description>Pac-Man (Midway)</description>"
                  "</machine>",
                  kOwned},
        MatchCase{"YearAgrees", Rec("Elite", "", "1985"),
                  "<game name=\"Elite (1985)(Acornsoft)\"/>", kOwned},
        MatchCase{"YearDiffersIsNear", Rec("Elite", "", "1984"),
                  "<game name=\"Elite (1985)(Acornsoft)\"/>", kNear},
        MatchCase{"YearUnknownDigits", Rec("Elite", "", "1984"),
                  "<game name=\"Elite (198x)(Acornsoft)\"/>", kOwned},
        MatchCase{"YearOwnElementBeforeTheName", Rec("Elite", "", "1984"),
                  "<game name=\"Elite (1985)(Acornsoft)\"><year>1984</year></game>", kOwned},
        MatchCase{"YearMissingInTheRecord", Rec("Elite", "Acornsoft"),
                  "<game name=\"Elite (1985)(Acornsoft)\"/>", kOwned},
        MatchCase{"YearMissingInTheList", Rec("Elite", "", "1985"), "<game name=\"Elite\"/>",
                  kOwned},
        MatchCase{"CompanyDiffersIsNear", Rec("Elite", "Firebird"),
                  "<game name=\"Elite (1985)(Acornsoft)\"/>", kNear},
        MatchCase{"CompanyCut", Rec("Elite", "Lucasfilm Games Divi"),
                  "<game name=\"Elite (1990)(Lucasfilm Games Division)\"/>", kOwned},
        MatchCase{"CompanyLeadingWords", Rec("Elite", "Lucasfilm"),
                  "<game name=\"Elite (1990)(Lucasfilm Games)\"/>", kOwned},
        MatchCase{"CompanyLeadingWordsOfTheRecord", Rec("Elite", "FTL Games"),
                  "<game name=\"Elite (1990)(FTL)\"/>", kOwned},
        MatchCase{"CompanyPartOfAWordIsNoLeadingWord", Rec("Elite", "Lucas"),
                  "<game name=\"Elite (1990)(Lucasfilm Games)\"/>", kNear},
        MatchCase{"CompanyInitials", Rec("Elite", "EA"),
                  "<game name=\"Elite (1990)(Electronic Arts)\"/>", kOwned},
        MatchCase{"OneOfTwoPublishers", Rec("Elite", "U.S. Gold"),
                  "<game name=\"Elite (1990)(Acornsoft - U.S. Gold)\"/>", kOwned},
        MatchCase{"ManufacturerWithBrackets", Rec("Pac-Man", "Namco"),
                  "<machine name=\"pacman\"><manufacturer>Namco (Midway license)</manufacturer>"
                  "</machine>",
                  kOwned},
        MatchCase{"SubtitleLeftOutIsNear", Rec("Speedball 2"),
                  "<game name=\"Speedball 2 - Brutal Deluxe (1990)(Renegade)\"/>", kNear},
        MatchCase{"ColonSubtitle", Rec("Elite"), "<game name=\"Elite: Frontier\"/>", kNear},
        MatchCase{"SubtitleOnTheRecordIsNotNear", Rec("Speedball 2 - Brutal Deluxe"),
                  "<game name=\"Speedball 2 (1990)(Renegade)\"/>", kNone},
        MatchCase{"DemoIsApart", Rec("Elite"), "<game name=\"Elite (demo) (1985)(Acornsoft)\"/>",
                  MatchKind::Apart},
        MatchCase{"EmptyName", Rec(""), "<game name=\"Elite\"/>", kNone}),
    ByCaseName());

// A small list in TOSEC's naming, as a shelf of Atari ST games meets it: each record, what it
// is to the list and why.
const char* const kAtariStGames = R"list(<?xml version="1.0"?>
<datafile>
<header><name>Atari ST - Games - [ST]</name></header>
<game name="Lemmings (1990)(Psygnosis)(Disk 1 of 2)"><description>Lemmings (1990)(Psygnosis)(Disk 1 of 2)</description></game>
<game name="Lemmings (1990)(Psygnosis)(Disk 2 of 2)"><description>Lemmings (1990)(Psygnosis)(Disk 2 of 2)</description></game>
<game name="Starglider (1987)(Rainbird)"/>
<game name="Starglider 2 (1988)(Rainbird)"/>
<game name="Secret of Monkey Island, The (1991)(Lucasfilm Games)(Disk 1 of 4)"/>
<game name="Deja Vu (1985)(ICOM Simulations)"/>
<game name="Dungeon Master (1987)(FTL)"/>
<game name="Deluxe Paint (1985)(Electronic Arts)"/>
<game name="Deluxe Paint rev A (1986)(Electronic Arts)"/>
<game name="Speedball 2 - Brutal Deluxe (1990)(Renegade)"/>
<game name="Xenon 2 - Megablast (1989)(Renegade)"/>
<game name="Zork I - The Great Underground Empire r88 (1986)(Infocom)"/>
<game name="Zork I - The Great Underground Empire r52 (1986)(Infocom)"/>
<game name="Yukon rev A (1989)(Atari)"/>
<game name="Yukon rev E (1989)(Atari)"/>
<game name="Carrier Command (demo) (1988)(Rainbird)"/>
<game name="Carrier Command (1988)(Rainbird)"/>
<game name="Oids (demo-playable) (1987)(FTL)"/>
<game name="Bolo (1987)(Application Systems)"/>
<game name="Pawn, The (1986)(Rainbird)"/>
</datafile>
)list";

struct ShelfCase {
    const char* name;
    CollectionRecord record;
    MatchKind kind;
    const char* title;   // the listed title it is to, "" for none
    const char* reason;  // of a near record
};

// These rows serve twice, one at a time and then as one collection, so adding a row also changes
// the totals in the whole-shelf test. Reasons name a numeral or punctuation only on a record that
// is near anyway: "Starglider II" of 1988 is owned with no reason, and of 1989 it gives "year
// differs by 1, numeral". A cut name or a moved article is not given as a reason.
const ShelfCase kShelf[] = {
    {"YearOneOff", Rec("Lemmings", "Psygnosis", "1991"), kNear, "Lemmings", "year differs by 1"},
    {"YearOneOffTheOtherWay", Rec("Starglider", "Rainbird", "1986"), kNear, "Starglider",
     "year differs by 1"},
    {"CutNameAndYear", Rec("Secret of Monkey Isl", "Lucasfilm", "1990"), kNear,
     "Secret of Monkey Island, The", "year differs by 1"},
    {"CompanyLeadingWord", Rec("Deja Vu", "Icom", "1985"), kOwned, "Deja Vu", ""},
    {"CompanyWithMoreWords", Rec("Dungeon Master", "FTL Games", "1987"), kOwned, "Dungeon Master",
     ""},
    {"CompanyInitials", Rec("Deluxe Paint", "EA", "1985"), kOwned, "Deluxe Paint", ""},
    {"DeveloperForPublisher", Rec("Xenon 2 - Megablast", "The Bitmap Brothers", "1989"), kNear,
     "Xenon 2 - Megablast", "company differs"},
    {"SubtitleLeftOut", Rec("Speedball 2", "Renegade", "1990"), kNear,
     "Speedball 2 - Brutal Deluxe", "subtitle left out"},
    {"OtherPunctuationAndCompany", Rec("Xenon 2: Megablast", "Bitmap Brothers", "1989"), kNear,
     "Xenon 2 - Megablast", "company differs, punctuation"},
    {"RomanNumeral", Rec("Starglider II", "Rainbird", "1988"), kOwned, "Starglider 2", ""},
    {"RomanNumeralAndYear", Rec("Starglider II", "Rainbird", "1989"), kNear, "Starglider 2",
     "year differs by 1, numeral"},
    {"MovedArticleIsNoSpelling", Rec("The Pawn", "Rainbird", "1987"), kNear, "Pawn, The",
     "year differs by 1"},
    {"RevisionsAreOneTitle", Rec("Zork I - The Great U", "Infocom", "1986"), kOwned,
     "Zork I - The Great Underground Empire", ""},
    {"RevisionLettersAreOneTitle", Rec("Yukon", "Atari", "1989"), kOwned, "Yukon", ""},
    {"TheGameNotItsDemo", Rec("Carrier Command", "Rainbird", "1988"), kOwned, "Carrier Command",
     ""},
    {"OnlyTheDemoListed", Rec("Oids", "FTL", "1987"), MatchKind::Apart, "Oids", ""},
    {"NotInTheList", Rec("Captain Blood", "Infogrames", "1988"), kNone, "", ""},
};

class TosecShelf : public ::testing::TestWithParam<ShelfCase> {};

TEST_P(TosecShelf, EachRecordIsWhatItIsToTheList) {
    const ShelfCase& c = GetParam();
    // The record is compared alone, so no other record can already hold the title it should get.
    const Comparison result = CompareWithList({c.record}, ParseDatafile(kAtariStGames));
    const RecordMatch match = result.MatchOf(1);
    EXPECT_EQ(static_cast<int>(match.kind), static_cast<int>(c.kind));
    if (c.kind == kNone) return;
    // kNoTitle is no index into titles(), so the test has to stop here before the lookup below.
    ASSERT_NE(match.title, Comparison::kNoTitle);
    EXPECT_EQ(result.titles()[match.title].title(), c.title);
    if (c.kind == kNear) {
        EXPECT_EQ(result.NearReason(c.record.name, c.record.company, c.record.year, match.title),
                  c.reason);
    }
}

INSTANTIATE_TEST_SUITE_P(AtariSt, TosecShelf, ::testing::ValuesIn(kShelf), ByCaseName());

// The titles divide into 7 owned, 6 near and 1 missing, which makes the 14; the two demos are
// counted beside them and so cannot show up as missing.
TEST(CompareWithList, TheShelfAsAWholeCountsNearApartFromOwnedAndDemosApartFromMissing) {
    std::vector<CollectionRecord> records;
    for (const ShelfCase& c : kShelf) records.push_back(c.record);
    const Comparison result = CompareWithList(records, ParseDatafile(kAtariStGames));
    // 14 titles and 2 demos: Lemmings, Deluxe Paint, Zork I and Yukon one title each.
    EXPECT_EQ(result.TitleCount(), 14u);
    EXPECT_EQ(result.ApartCount(), 2u);
    EXPECT_EQ(result.OwnedCount(), 7u);
    // Lemmings, Starglider, Monkey Island, Speedball, Xenon, The Pawn; Starglider 2 is owned.
    EXPECT_EQ(result.NearCount(), 6u);
    EXPECT_EQ(result.MissingCount(), 1u);  // Bolo
    // This counts records, NearCount counts titles. The 8 near records point at 7 titles, since
    // both Xenon 2 records share one, and Starglider 2 drops out because another record owns it,
    // which leaves 6.
    EXPECT_EQ(result.NearRecordCount(), 8u);
    // The 17 records add up as 7 owned, 8 near, 1 apart and 1 extra. Oids is the apart one: its
    // demo is listed, so it is not extra.
    EXPECT_EQ(result.ExtraCount(), 1u);
    // Two near records on one title, or a near one beside an owner, do not make a duplicate.
    EXPECT_EQ(result.DuplicateCount(), 0u);
}

TEST(CompareWithList, OwnedMissingExtraAndHeldTwice) {
    const Datafile list = ParseDatafile(
        "<datafile>"
        "<game name=\"Secret of Monkey Island, The v1.0 (1990)(Lucasfilm Games)(Disk 1 of 4)\"/>"
        "<game name=\"Secret of Monkey Island, The v1.0 (1990)(Lucasfilm Games)(Disk 2 of 4)\"/>"
        "<game name=\"Secret of Monkey Island, The v1.1 (1991)(Lucasfilm Games)(Disk 1 of 4)[!]\"/>"
        "<game name=\"Elite (1985)(Acornsoft)\"/>"
        "<game name=\"Elite (1987)(Firebird)\"/>"
        "<game name=\"Tetris (1988)(Mirrorsoft)\"/>"
        "</datafile>");
    const Comparison result = CompareWithList(
        {
            Rec("The Secret of Monkey", "Lucasfilm Games", "1991"),  // 1: the v1.1 year
            Rec("Elite", "", "1987"),                                // 2: Firebird's, by year
            Rec("Elite"),                                            // 3: the one not yet held
            Rec("ELITE", "Acornsoft"),                               // 4: Acornsoft's again
            Rec("Zork"),                                             // 5: not in the list
        },
        list);
    // Entries of one name and publisher join even when their years differ, as 1990 and 1991 do
    // here. The two Elite entries have different publishers and stay separate titles, at index 1
    // and 2.
    ASSERT_EQ(result.titles().size(), 4u);  // the disks and versions are one title
    EXPECT_EQ(result.titles()[0].title(), "Secret of Monkey Island, The");
    EXPECT_EQ(result.titles()[0].entries, 3u);
    // The title shows the year of its first entry, but the 1991 of its third still counts when
    // record 1 is matched.
    EXPECT_EQ(result.titles()[0].year(), "1990");
    EXPECT_EQ(result.titles()[0].publisher(), "Lucasfilm Games");
    // Record 2 takes title 2 by its year. Record 3 has only a name and fits both Elites equally,
    // so it goes to title 1, which nobody holds yet. Record 4 names Acornsoft and lands on title 1
    // as well, because agreement weighs more than whether a title is already held.
    EXPECT_EQ(result.Holders(0), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(result.Holders(1), (std::vector<std::int64_t>{3, 4}));
    EXPECT_EQ(result.Holders(2), (std::vector<std::int64_t>{2}));
    EXPECT_TRUE(result.Holders(3).empty());
    EXPECT_EQ(result.MatchOf(5).title, Comparison::kNoTitle);
    // Owned titles, not records: four records match, but records 3 and 4 share a title, which is
    // also the one duplicate.
    EXPECT_EQ(result.OwnedCount(), 3u);
    EXPECT_EQ(result.MissingCount(), 1u);
    EXPECT_EQ(result.ExtraCount(), 1u);
    EXPECT_EQ(result.DuplicateCount(), 1u);
}

TEST(CompareWithList, AWholeNameBeatsABeginningAndAgreementBeatsNone) {
    const Datafile list = ParseDatafile(
        "<datafile>"
        "<game name=\"Summer Games Edition One\"/>"
        "<game name=\"Summer Games Edition (1986)(Epyx)\"/>"
        "<game name=\"Summer Games Edition Two (1988)(Kixx)\"/>"
        "</datafile>");
    // 20 characters, so perhaps cut: all three begin with it.
    const std::string name = "Summer Games Edition";
    // The rest depends on this length: a shorter name would be taken as whole, and the two longer
    // titles would no longer be candidates.
    ASSERT_EQ(name.size(), 20u);
    // Each comparison here has a single record, so the choice rests on the fit alone and not on
    // which title is already held.
    EXPECT_EQ(CompareWithList({Rec(name)}, list).MatchOf(1).title, 1u);
    // The whole name is of another year; of the two beginnings, the one whose year agrees.
    EXPECT_EQ(CompareWithList({Rec(name, "", "1988")}, list).MatchOf(1).title, 2u);
}

TEST(CompareWithList, ACutNameAmongTheTitlesItBeginsTakesTheStrongestThenTheLeastHeldThenTheFirst) {
    // Listed out of their alphabetical order, so that the order in which they are weighed is
    // not the order that settles a tie.
    const Datafile list = ParseDatafile(
        "<datafile>"
        "<game name=\"Summer Games Edition Zeta (1986)(Epyx)\"/>"
        "<game name=\"Summer Games Edition Alpha (1986)(Kixx)\"/>"
        "<game name=\"Summer Games Edition Beta (1986)(Epyx)\"/>"
        "<game name=\"Summer Games Edition Gamma (1987)(Epyx)\"/>"
        "</datafile>");
    const std::string name = "Summer Games Edition";
    const Comparison result = CompareWithList(
        {
            Rec(name, "Epyx", "1986"),   // 1: Zeta and Beta agree; the first listed
            Rec(name, "Epyx", "1986"),   // 2: the one not yet held
            Rec(name, "Epyx", "1986"),   // 3: both held once: the first listed again
            Rec(name, "Kixx"),           // 4: the company alone
            Rec(name, "", "1987"),       // 5: the year alone
            Rec(name, "Ocean", "1986"),  // 6: a company no title has, a year three have
        },
        list);
    std::vector<std::size_t> titles;
    for (std::int64_t no = 1; no <= result.recordCount(); ++no)
        titles.push_back(result.MatchOf(no).title);
    // Record 6 shows the last two tie-breaks together. Its year fits titles 0, 1 and 2; by then
    // title 0 is held twice and the others once, so it is between 1 and 2, and the first listed
    // wins. Record 3 meets the same tie between titles 0 and 2, each held once, and returns to 0.
    EXPECT_EQ(titles, (std::vector<std::size_t>{0, 2, 0, 1, 3, 1}));
    // The record has no year, and a missing year does not lower it from owned.
    EXPECT_EQ(static_cast<int>(result.MatchOf(4).kind), static_cast<int>(kOwned));
    // The year fits, but a company that disagrees keeps the record near, even though it still gets
    // a title.
    EXPECT_EQ(static_cast<int>(result.MatchOf(6).kind), static_cast<int>(kNear));
}

// The two Firebird entries form one title, index 1, with the years 1980 and 1987. The record's
// 1988 is 8 and 1 away from them, and the smaller distance is the one given as the reason.
TEST(CompareWithList, ANearRecordGoesToItsStrongestTitleAndNeverCountsAsOwned) {
    const Datafile list = ParseDatafile(
        "<datafile>"
        "<game name=\"Elite - The New Kind (1984)(Acornsoft)\"/>"
        "<game name=\"Elite (1980)(Firebird)\"/>"
        "<game name=\"Elite (1987)(Firebird)\"/>"
        "</datafile>");
    // The same title a year off beats the title without its subtitle, and of two years the
    // nearer; it is near, so the title stays unowned.
    const Comparison result = CompareWithList({Rec("Elite", "Firebird", "1988")}, list);
    EXPECT_EQ(static_cast<int>(result.MatchOf(1).kind), static_cast<int>(kNear));
    EXPECT_EQ(result.MatchOf(1).title, 1u);
    EXPECT_EQ(result.NearReason("Elite", "Firebird", "1988", 1), "year differs by 1");
    EXPECT_EQ(result.OwnedCount(), 0u);
    EXPECT_EQ(result.NearCount(), 1u);
    // The missing title is "Elite - The New Kind": the record could have been near to it as well,
    // but it counts only for the title it was given.
    EXPECT_EQ(result.MissingCount(), 1u);
}

}  // namespace
}  // namespace tally::test

// SPDX-License-Identifier: MIT
// Matching records against a reference list: the rules of a title's name, the narrowing by year
// and company, and the four answers.
#include "reports/compare_collection.h"

#include <gtest/gtest.h>

#include "reports/datafile_reader.h"
#include "support/case_names.h"

namespace tally::test {
namespace {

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
    bool matches;
};

class TitleMatch : public ::testing::TestWithParam<MatchCase> {};
using test::PrintTo;

TEST_P(TitleMatch, RecordAgainstOneEntry) {
    const MatchCase& c = GetParam();
    const Datafile list = ParseDatafile(std::string("<datafile>") + c.entry + "</datafile>");
    const Comparison result = CompareWithList({c.record}, list);
    ASSERT_EQ(result.titles.size(), 1u);
    EXPECT_EQ(result.OwnedCount(), c.matches ? 1u : 0u);
    EXPECT_EQ(result.ExtraCount(), c.matches ? 0u : 1u);
}

const char* const kMonkey =
    "<game name=\"Secret of Monkey Island, The v1.1 (1990)(Lucasfilm Games)(Disk 1 of 4)[!]\"/>";

INSTANTIATE_TEST_SUITE_P(
    Rules, TitleMatch,
    ::testing::Values(
        MatchCase{"CaseAndSpacing", Rec("ELITE"), "<game name=\"elite\"/>", true},
        MatchCase{"Punctuation", Rec("Pac Man!"), "<game name=\"Pac-Man\"/>", true},
        // é in code page 437 beside é in UTF-8, and an unaccented e
        MatchCase{"AccentsBothWays", Rec("Caf\x82 Ol\x82"), "<game name=\"CAFE OL\xC3\x89\"/>",
                  true},
        MatchCase{"SharpS",
                  Rec("Stra\xE1"
                      "e"),
                  "<game name=\"Strasse\"/>", true},
        MatchCase{"MovedArticleInTheList", Rec("The Secret of Monkey"), kMonkey, true},
        MatchCase{"MovedArticleCut", Rec("Secret of Monkey Isl"), kMonkey, true},
        MatchCase{"MovedArticleInTheRecord", Rec("Lemmings, The"), "<game name=\"The Lemmings\"/>",
                  true},
        MatchCase{"MovedArticleCutInTheRecord", Rec("Monkey Island Two, T"),
                  "<game name=\"Monkey Island Two Plus, The\"/>", true},
        MatchCase{"NoArticleOnOneSide", Rec("Secret of Monkey Island"), kMonkey, true},
        MatchCase{"OtherArticle", Rec("A Secret of Monkey Island"), kMonkey, false},
        MatchCase{"ShortNameIsNotABeginning", Rec("Secret of Monkey"), kMonkey, false},
        MatchCase{"LongerThanTheTitle", Rec("Elite Plus"), "<game name=\"Elite\"/>", false},
        MatchCase{"HyphenIsNoArticle", Rec("Train"), "<game name=\"A-Train\"/>", false},
        MatchCase{"DescriptionFirst", Rec("Pac-Man"),
                  "<machine name=\"pacman\"><description>Pac-Man (Midway)</description>"
                  "</machine>",
                  true},
        MatchCase{"YearAgrees", Rec("Elite", "", "1985"),
                  "<game name=\"Elite (1985)(Acornsoft)\"/>", true},
        MatchCase{"YearDiffers", Rec("Elite", "", "1984"),
                  "<game name=\"Elite (1985)(Acornsoft)\"/>", false},
        MatchCase{"YearUnknownDigits", Rec("Elite", "", "1984"),
                  "<game name=\"Elite (198x)(Acornsoft)\"/>", true},
        MatchCase{"YearOwnElementBeforeTheName", Rec("Elite", "", "1984"),
                  "<game name=\"Elite (1985)(Acornsoft)\"><year>1984</year></game>", true},
        MatchCase{"YearMissingInTheRecord", Rec("Elite", "Acornsoft"),
                  "<game name=\"Elite (1985)(Acornsoft)\"/>", true},
        MatchCase{"YearMissingInTheList", Rec("Elite", "", "1985"), "<game name=\"Elite\"/>", true},
        MatchCase{"CompanyDiffers", Rec("Elite", "Firebird"),
                  "<game name=\"Elite (1985)(Acornsoft)\"/>", false},
        MatchCase{"CompanyCut", Rec("Elite", "Lucasfilm Games Divi"),
                  "<game name=\"Elite (1990)(Lucasfilm Games Division)\"/>", true},
        MatchCase{"CompanyShortIsNotABeginning", Rec("Elite", "Lucasfilm"),
                  "<game name=\"Elite (1990)(Lucasfilm Games)\"/>", false},
        MatchCase{"OneOfTwoPublishers", Rec("Elite", "U.S. Gold"),
                  "<game name=\"Elite (1990)(Acornsoft - U.S. Gold)\"/>", true},
        MatchCase{"ManufacturerWithBrackets", Rec("Pac-Man", "Namco"),
                  "<machine name=\"pacman\"><manufacturer>Namco (Midway license)</manufacturer>"
                  "</machine>",
                  true},
        MatchCase{"EmptyName", Rec(""), "<game name=\"Elite\"/>", false}),
    ByCaseName());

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
    ASSERT_EQ(result.titles.size(), 4u);  // the disks and versions are one title
    EXPECT_EQ(result.titles[0].title, "Secret of Monkey Island, The");
    EXPECT_EQ(result.titles[0].entries, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(result.titles[0].year, "1990");
    EXPECT_EQ(result.titles[0].publisher, "Lucasfilm Games");
    EXPECT_EQ(result.titles[0].holders, (std::vector<std::int64_t>{1}));
    EXPECT_EQ(result.titles[1].holders, (std::vector<std::int64_t>{3, 4}));
    EXPECT_EQ(result.titles[2].holders, (std::vector<std::int64_t>{2}));
    EXPECT_TRUE(result.titles[3].holders.empty());
    EXPECT_EQ(result.titleOfRecord[4], Comparison::kNoTitle);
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
    ASSERT_EQ(name.size(), 20u);
    EXPECT_EQ(CompareWithList({Rec(name)}, list).titleOfRecord[0], 1u);
    // The whole name is of another year; of the two beginnings, the one whose year agrees.
    EXPECT_EQ(CompareWithList({Rec(name, "", "1988")}, list).titleOfRecord[0], 2u);
}

}  // namespace
}  // namespace tally::test

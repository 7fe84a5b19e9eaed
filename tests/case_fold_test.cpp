// SPDX-License-Identifier: MIT
// The one case rule of the searches: which code page 437 bytes each of its two extents folds.
#include "search/case_fold.h"

#include <gtest/gtest.h>

#include <string>

#include "support/case_names.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

struct FoldCaseRow {
    const char* name;
    std::string in;
    std::string aToZ;         // the full-screen search
    std::string everyLetter;  // find
};
class FoldCaseTable : public ::testing::TestWithParam<FoldCaseRow> {};

TEST_P(FoldCaseTable, FoldsToTheCapital) {
    const FoldCaseRow& c = GetParam();
    EXPECT_EQ(FoldCase(c.in, CaseRule::AToZ), c.aToZ);
    EXPECT_EQ(FoldCase(c.in, CaseRule::EveryLetter), c.everyLetter);
}

INSTANTIATE_TEST_SUITE_P(
    Letters, FoldCaseTable,
    ::testing::Values(
        FoldCaseRow{"Ascii", "azAZ09 _", "AZAZ09 _", "AZAZ09 _"},
        // é, ä, ñ, æ to É, Ä, Ñ, Æ; capitals stay.
        FoldCaseRow{"LatinPairs", "\x82\x84\xA4\x91\x90", "\x82\x84\xA4\x91\x90",
                    "\x90\x8E\xA5\x92\x90"},
        // à, â, á have no capital in code page 437; ÿ and ß have none at all.
        FoldCaseRow{"LatinWithoutACapitalHere", "\x85\x83\xA0\x98\xE1", "\x85\x83\xA0\x98\xE1",
                    "\x85\x83\xA0\x98\xE1"},
        // σ and φ to Σ and Φ; α and π have no capital here.
        FoldCaseRow{"Greek", "\xE5\xED\xE0\xE3", "\xE5\xED\xE0\xE3", "\xE4\xE8\xE0\xE3"},
        FoldCaseRow{"NulAndSymbolsStay", std::string("\0\x01\xFF\x9B", 4),
                    std::string("\0\x01\xFF\x9B", 4), std::string("\0\x01\xFF\x9B", 4)}),
    ByCaseName());

TEST(SmallLetter, OfCapitalsThatHaveOne) {
    EXPECT_EQ(SmallLetter(U'Q'), U'q');
    EXPECT_EQ(SmallLetter(U'À'), U'à');
    EXPECT_EQ(SmallLetter(U'Σ'), U'σ');
    EXPECT_EQ(SmallLetter(U'×'), U'×');
    EXPECT_EQ(SmallLetter(U'q'), U'q');
}

}  // namespace
}  // namespace tally::test

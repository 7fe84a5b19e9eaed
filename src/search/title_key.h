// SPDX-License-Identifier: MIT
#pragma once
// How a title and a company are compared between a collection and a reference list: ignoring
// case, accents, punctuation and spacing, with an article moved to the end ("Secret of Monkey
// Island, The") the same as a leading one, a roman numeral up to twenty the same as its number
// ("Starglider II", "Starglider 2") and "&" the same as "and". A text that fills its field may
// have been cut, so it matches any text that begins with it.
#include <string>
#include <string_view>

namespace tally {

struct TitleKey {
    std::string article;  // folded, "the"; empty when the title has none
    std::string core;     // the rest, folded letters and digits only (UTF-8)
};

// `cut`: the text fills its field, so its end may be missing (a cut-off moved article as well,
// and a last word that may be the beginning of a longer one, so it is never read as a numeral).
TitleKey MakeTitleKey(std::u32string_view title, bool cut = false);
// The core as it is spelled: no numeral read as a number, no "&" as "and".
std::string SpelledCore(std::u32string_view title);
// The punctuation of a title, in order, without its article's, to tell punctuation apart.
std::string PunctuationOf(std::u32string_view title);

// A company's folded words (letters and digits) joined by single spaces, without what it has
// in brackets ("Namco (licence)") and without a leading "The".
std::string MakeCompanyKey(std::u32string_view company);

enum class KeyMatch { None, Prefix, Exact };

// A record's key against a list's: the cores equal (or the record's a beginning of the list's
// when it was cut), the articles equal where both have one.
KeyMatch MatchTitle(const TitleKey& record, bool recordCut, std::string_view listedCore,
                    std::string_view listedArticle);
// Two company keys agree when they are the same letters and digits, when one is the other's
// leading words ("FTL" and "FTL Games"), when one is the initials of the other's words ("EA"
// and "Electronic Arts"), or when the record's was cut and the list's begins with it.
bool MatchCompany(std::string_view recordKey, bool recordCut, std::string_view listedKey);

enum class YearAgreement { Unknown, Agree, Differ };

struct YearComparison {
    YearAgreement agreement = YearAgreement::Unknown;
    int difference = 0;  // when they differ and both are whole years: how many years apart
};

// Two years ("1990", "199x", "19??") agree unless they differ in a known digit; Unknown when
// either is no year.
YearComparison CompareYears(std::string_view a, std::string_view b);

}  // namespace tally

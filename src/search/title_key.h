// SPDX-License-Identifier: MIT
#pragma once
// How a title and a company are compared between a collection and a reference list: ignoring
// case, accents, punctuation and spacing, with an article moved to the end ("Secret of Monkey
// Island, The") the same as a leading one. A text that fills its field may have been cut, so it
// matches any text that begins with it.
#include <string>
#include <string_view>

namespace tally {

struct TitleKey {
    std::string article;  // folded, "the"; empty when the title has none
    std::string core;     // the rest, folded letters and digits only (UTF-8)
};

// `cut`: the text fills its field, so its end may be missing (a cut-off moved article as well).
TitleKey MakeTitleKey(std::u32string_view title, bool cut = false);
// A company's folded letters and digits, without what it has in brackets ("Namco (licence)").
std::string MakeCompanyKey(std::u32string_view company);

enum class KeyMatch { None, Prefix, Exact };

// A record's key against a list's: the cores equal (or the record's a beginning of the list's
// when it was cut), the articles equal where both have one.
KeyMatch MatchTitle(const TitleKey& record, bool recordCut, const TitleKey& listed);
bool MatchCompany(std::string_view recordKey, bool recordCut, std::string_view listedKey);

// Two years agree unless both are years ("1990", "199x", "19??") that differ in a known digit.
// `known`: both were years, so the agreement narrows the match.
bool YearsAgree(std::string_view a, std::string_view b, bool& known);

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// Letters compared ignoring accents as well as case, for matching a collection against a
// reference list and for the web page's filter: the letter's small form by the one case rule
// (search/case_fold.h), then its letter without the accent ("É" and "é" are "e"; "ß" is "ss",
// "æ" is "ae"). Any other character stays as it is.
#include <string>

namespace tally {

void AppendFoldedLetter(std::u32string& out, char32_t ch);

}  // namespace tally

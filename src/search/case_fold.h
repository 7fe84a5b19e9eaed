// SPDX-License-Identifier: MIT
#pragma once
// The one rule by which searches compare letters regardless of case: a small letter stands for
// its capital, where code page 437 has that capital.
//
// The full-screen search and `find` apply it to different letters, and must. The full-screen
// search upper-cases a to z only, as it always has: there "é" finds "é" and not "É", and its
// matches, their range and their total stay exactly as they were. `find` reads UTF-8 from a
// shell, so it folds every letter code page 437 has in both cases (Latin-1 and Greek as well
// as ASCII): "é" finds "É" there, but "e" does not find "é". Matching titles against a reference
// list (search/title_key.h) also drops accents (search/letter_fold.h), as two lists of one game
// differ in them; a search keeps them, since what is typed there is what is looked for.
#include <array>
#include <cstdint>
#include <string>

namespace tally {

enum class CaseRule { AToZ, EveryLetter };

namespace case_fold_detail {
// The byte each code page 437 byte folds to, a table per rule.
extern const std::array<std::array<char, 256>, 2> kTables;
}  // namespace case_fold_detail

inline char FoldCase(char c, CaseRule rule) {
    return case_fold_detail::kTables[static_cast<std::size_t>(rule)][static_cast<unsigned char>(c)];
}
std::string FoldCase(const std::string& cp437, CaseRule rule);

// The small letter of a Unicode capital (ASCII, Latin-1, Greek), the character itself otherwise:
// a typed capital that code page 437 lacks ("À") still finds its small letter ("à").
char32_t SmallLetter(char32_t ch);

}  // namespace tally

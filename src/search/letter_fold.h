#pragma once
// The one rule by which letters are compared ignoring case and accents: a letter becomes its
// small, unaccented form ("É" and "é" are "e", "ß" is "ss", "Æ" is "ae"); any other character
// stays as it is.
#include <string>

namespace tally {

void AppendFoldedLetter(std::u32string& out, char32_t ch);

}  // namespace tally

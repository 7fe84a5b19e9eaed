// SPDX-License-Identifier: MIT
#include "search/letter_fold.h"

#include <string_view>

#include "search/case_fold.h"

namespace tally {

namespace {

// The small letters U+00E0 to U+00FF without their accents; '*' where that is not one letter.
constexpr std::string_view kLatin1Small = "aaaaaa*ceeeeiiiidnooooo*ouuuuy*y";
// U+0100 to U+017F, Latin Extended-A, capital and small in pairs, both to the one letter.
constexpr std::string_view kLatinA =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii**jjkkkllllllllll"
    "nnnnnnnnnoooooo**rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
static_assert(kLatin1Small.size() == 32);
static_assert(kLatinA.size() == 128);

}  // namespace

void AppendFoldedLetter(std::u32string& out, char32_t ch) {
    if (ch == 0xDF) {
        out += U"ss";
        return;
    }
    ch = SmallLetter(ch);
    if (ch >= 0xE0 && ch <= 0xFF) {
        const char base = kLatin1Small[ch - 0xE0];
        if (base != '*') {
            out += static_cast<char32_t>(base);
        } else if (ch == 0xE6) {
            out += U"ae";
        } else if (ch == 0xFE) {
            out += U"th";
        } else {
            out += ch;  // the division sign
        }
    } else if (ch >= 0x100 && ch <= 0x17F) {
        const char base = kLatinA[ch - 0x100];
        if (base != '*') {
            out += static_cast<char32_t>(base);
        } else {
            out += ch <= 0x133 ? U"ij" : U"oe";
        }
    } else {
        out += ch;
    }
}

}  // namespace tally

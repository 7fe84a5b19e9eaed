#include "search/letter_fold.h"

#include <string_view>

namespace tally {

namespace {

// U+00C0 to U+00FF: the base letter of each, '*' where it is not one letter.
constexpr std::string_view kLatin1 =
    "aaaaaa*ceeeeiiiidnooooo*ouuuuy**"
    "aaaaaa*ceeeeiiiidnooooo*ouuuuy*y";
// U+0100 to U+017F, Latin Extended-A.
constexpr std::string_view kLatinA =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii**jjkkkllllllllll"
    "nnnnnnnnnoooooo**rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
static_assert(kLatin1.size() == 64);
static_assert(kLatinA.size() == 128);

}  // namespace

void AppendFoldedLetter(std::u32string& out, char32_t ch) {
    if (ch >= U'A' && ch <= U'Z') {
        out += ch + 32;
    } else if (ch >= 0xC0 && ch <= 0xFF) {
        const char base = kLatin1[ch - 0xC0];
        if (base != '*') {
            out += static_cast<char32_t>(base);
        } else if (ch == 0xC6 || ch == 0xE6) {
            out += U"ae";
        } else if (ch == 0xDE || ch == 0xFE) {
            out += U"th";
        } else if (ch == 0xDF) {
            out += U"ss";
        } else {
            out += ch;  // the multiplication and division signs
        }
    } else if (ch >= 0x100 && ch <= 0x17F) {
        const char base = kLatinA[ch - 0x100];
        if (base != '*') {
            out += static_cast<char32_t>(base);
        } else {
            out += ch <= 0x133 ? U"ij" : U"oe";
        }
    } else if (ch >= 0x391 && ch <= 0x3A9 && ch != 0x3A2) {
        out += ch + 32;  // Greek capitals, as code page 437 has a few
    } else {
        out += ch;
    }
}

}  // namespace tally

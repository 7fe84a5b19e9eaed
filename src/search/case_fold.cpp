// SPDX-License-Identifier: MIT
#include "search/case_fold.h"

#include "machine/cp437.h"

namespace tally {

namespace {

// The letters with two cases that the rule knows, by Unicode: ASCII, Latin-1 and Greek, where a
// capital and its small letter are 32 apart (the multiplication and division signs, ÿ and the
// final sigma have no partner there).
bool IsSmall(char32_t ch) {
    return (ch >= U'a' && ch <= U'z') || (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7) ||
           (ch >= 0x3B1 && ch <= 0x3C9 && ch != 0x3C2);
}
bool IsCapital(char32_t ch) {
    return (ch >= U'A' && ch <= U'Z') || (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7) ||
           (ch >= 0x391 && ch <= 0x3A9 && ch != 0x3A2);
}

std::array<char, 256> Table(CaseRule rule) {
    std::array<char, 256> table{};
    for (int code = 0; code < 256; ++code) {
        char out = static_cast<char>(code);
        const char32_t ch = Cp437ToUnicode(static_cast<std::uint8_t>(code));
        if (code != 0 && IsSmall(ch) && (rule == CaseRule::EveryLetter || ch <= U'z')) {
            if (const auto capital = UnicodeToCp437(ch - 32)) out = static_cast<char>(*capital);
        }
        table[static_cast<std::size_t>(code)] = out;
    }
    return table;
}

}  // namespace

const std::array<std::array<char, 256>, 2> case_fold_detail::kTables = {
    Table(CaseRule::AToZ), Table(CaseRule::EveryLetter)};

std::string FoldCase(const std::string& cp437, CaseRule rule) {
    std::string out(cp437);
    for (char& c : out) c = FoldCase(c, rule);
    return out;
}

char32_t SmallLetter(char32_t ch) {
    return IsCapital(ch) ? ch + 32 : ch;
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "search/title_key.h"

#include <array>

#include "machine/cp437.h"
#include "search/letter_fold.h"

namespace tally {

namespace {

// Articles as the lists move them: "Title, The", "Titre, Le", "Titel, Der".
constexpr std::array<std::u32string_view, 22> kArticles = {
    U"the", U"a",   U"an", U"der", U"die", U"das", U"le",  U"la",  U"les",  U"l",  U"el",
    U"los", U"las", U"il", U"lo",  U"gli", U"un",  U"une", U"ein", U"eine", U"de", U"het"};

// Expects folded text: a capital A to Z is refused. 0xD7 and 0xF7 are the multiplication and
// division signs, which sit among the accented letters.
bool IsWordChar(char32_t ch) {
    if ((ch >= U'a' && ch <= U'z') || (ch >= U'0' && ch <= U'9')) return true;
    // Letters beyond ASCII (Latin, Greek, Cyrillic ...); the symbols, box drawing and
    // punctuation of code page 437 lie above them.
    return ch >= 0xC0 && ch < 0x2000 && ch != 0xD7 && ch != 0xF7;
}

// Into a buffer of the thread's own, which keeps its room from one key to the next.
const std::u32string& Folded(std::u32string_view text) {
    // The returned reference is good only until the next call on the same thread, which overwrites
    // the buffer; callers copy what they keep into UTF-8 strings before they return.
    thread_local std::u32string out;
    out.clear();
    for (char32_t ch : text) AppendFoldedLetter(out, ch);
    return out;
}

bool IsArticle(std::u32string_view word) {
    for (std::u32string_view a : kArticles)
        if (word == a) return true;
    return false;
}

// The word must be strictly shorter than the article: "th" is a cut "the", while a full "the" is
// left to IsArticle.
bool IsCutArticle(std::u32string_view word) {
    for (std::u32string_view a : kArticles)
        if (word.size() < a.size() && a.substr(0, word.size()) == word) return true;
    return false;
}

bool AllLetters(std::u32string_view word) {
    if (word.empty()) return false;
    for (char32_t ch : word)
        if (!IsWordChar(ch)) return false;
    return true;
}

// Spaces and punctuation drop out without leaving a gap, so "pac-man" and "pac man" both give
// "pacman".
std::string CoreOf(std::u32string_view folded) {
    std::string core;
    for (char32_t ch : folded)
        if (IsWordChar(ch)) AppendUtf8(core, ch);
    return core;
}

std::string Utf8(std::u32string_view text) {
    std::string out;
    for (char32_t ch : text) AppendUtf8(out, ch);
    return out;
}

std::u32string_view Trimmed(std::u32string_view text) {
    while (!text.empty() && text.front() == U' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == U' ') text.remove_suffix(1);
    return text;
}

}  // namespace

TitleKey MakeTitleKey(std::u32string_view title, bool cut) {
    const std::u32string& folded = Folded(title);
    std::u32string_view rest = Trimmed(folded);
    TitleKey key;
    // Moved to the end: "..., The"; cut off there: "..., Th" or "...,".
    const std::size_t comma = rest.rfind(U',');
    // Only what follows the last comma is tried as an article; an earlier comma stays in rest
    // until CoreOf drops it.
    if (comma != std::u32string_view::npos) {
        const std::u32string_view tail = Trimmed(rest.substr(comma + 1));
        if (IsArticle(tail) || (tail.size() == 2 && tail[0] == U'l' && tail[1] == U'\'')) {
            key.article =
                Utf8(tail.substr(0, tail.size() == 2 && tail[1] == U'\'' ? 1 : tail.size()));
            rest = rest.substr(0, comma);
        } else if (cut && (tail.empty() || (AllLetters(tail) && IsCutArticle(tail)))) {
            // The fragment is dropped but no article is recorded, and MatchTitle lets an empty
            // article agree with any: a cut "Monkey Island, Th" gives just the core
            // "monkeyisland".
            rest = rest.substr(0, comma);
        }
    }
    if (key.article.empty()) {
        // Leading: "The Title", "L'Empereur".
        std::size_t end = 0;
        while (end < rest.size() && IsWordChar(rest[end])) ++end;
        const std::u32string_view word = rest.substr(0, end);
        // A separator must follow the word: a title that is just "The" keeps it as its core, and
        // "A-Train" gives "atrain" with no article.
        if (end < rest.size() && IsArticle(word) &&
            (rest[end] == U' ' || (word == U"l" && rest[end] == U'\''))) {
            key.article = Utf8(word);
            rest = rest.substr(end + 1);
        }
    }
    key.core = CoreOf(rest);
    return key;
}

std::string MakeCompanyKey(std::u32string_view company) {
    const std::u32string& folded = Folded(company);
    std::u32string kept;
    int depth = 0;
    for (char32_t ch : folded) {
        // Depth goes up before the test and down after it, so both brackets are left out with
        // their contents. A bracket that is never closed drops the rest of the name; a stray
        // closing one leaves depth at 0.
        if (ch == U'(') ++depth;
        if (depth == 0) kept += ch;
        if (ch == U')' && depth > 0) --depth;
    }
    return CoreOf(kept);
}

KeyMatch MatchTitle(const TitleKey& record, bool recordCut, const TitleKey& listed) {
    // An empty core is a beginning of every text, so a cut record without letters or digits would
    // otherwise match the whole list.
    if (record.core.empty()) return KeyMatch::None;
    if (!record.article.empty() && !listed.article.empty() && record.article != listed.article)
        return KeyMatch::None;
    if (record.core == listed.core) return KeyMatch::Exact;
    // Works one way only: a cut record "monkeyis" finds the listed "monkeyisland", not the
    // reverse.
    if (recordCut && listed.core.starts_with(record.core)) return KeyMatch::Prefix;
    return KeyMatch::None;
}

bool MatchCompany(std::string_view recordKey, bool recordCut, std::string_view listedKey) {
    if (recordKey.empty() || listedKey.empty()) return false;
    return recordKey == listedKey || (recordCut && listedKey.starts_with(recordKey));
}

bool YearsAgree(std::string_view a, std::string_view b, bool& known) {
    known = false;
    auto isYear = [](std::string_view y) {
        if (y.size() != 4) return false;
        int digits = 0;
        for (char c : y) {
            if (c >= '0' && c <= '9') {
                ++digits;
            } else if (c != 'x' && c != 'X' && c != '?') {
                return false;
            }
        }
        return digits > 0;
    };
    if (!isYear(a) || !isYear(b)) return true;
    for (std::size_t i = 0; i < 4; ++i) {
        const bool digitA = a[i] >= '0' && a[i] <= '9';
        const bool digitB = b[i] >= '0' && b[i] <= '9';
        // "199x" agrees with "1995", as the x is passed over, but not with "1985", where the third
        // digits differ; known stays false then.
        if (digitA && digitB && a[i] != b[i]) return false;
    }
    known = true;
    return true;
}

}  // namespace tally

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

// "i" to "xx": the roman numerals up to twenty, as their numbers; 0 for any other word.
int RomanValue(std::u32string_view word) {
    constexpr std::array<std::u32string_view, 20> kRoman = {
        U"i",  U"ii",  U"iii",  U"iv",  U"v",  U"vi",  U"vii",  U"viii",  U"ix",  U"x",
        U"xi", U"xii", U"xiii", U"xiv", U"xv", U"xvi", U"xvii", U"xviii", U"xix", U"xx"};
    if (word.empty() || word.size() > 5) return 0;
    for (std::size_t i = 0; i < kRoman.size(); ++i)
        if (word == kRoman[i]) return static_cast<int>(i) + 1;
    return 0;
}

// The letters and digits of a folded text, a word at a time. `normal`: numerals and "&" read
// as what they stand for; `cut`: the last word may be unfinished, so it stays as it is.
std::string CoreOf(std::u32string_view folded, bool normal = false, bool cut = false) {
    std::string core;
    for (std::size_t i = 0; i < folded.size();) {
        if (!IsWordChar(folded[i])) {
            if (normal && folded[i] == U'&') core += "and";
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < folded.size() && IsWordChar(folded[end])) ++end;
        const std::u32string_view word = folded.substr(i, end - i);
        const int number = normal && !(cut && end == folded.size()) ? RomanValue(word) : 0;
        if (number > 0) {
            core += std::to_string(number);
        } else {
            for (char32_t ch : word) AppendUtf8(core, ch);
        }
        i = end;
    }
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

namespace {

// A folded title's article (found moved to the end or leading) and the rest without it.
struct ArticleAndRest {
    std::string article;
    std::u32string_view rest;
};

ArticleAndRest SplitArticle(std::u32string_view folded, bool cut) {
    ArticleAndRest split{{}, Trimmed(folded)};
    std::u32string_view& rest = split.rest;
    // Moved to the end: "..., The"; cut off there: "..., Th" or "...,".
    const std::size_t comma = rest.rfind(U',');
    if (comma != std::u32string_view::npos) {
        const std::u32string_view tail = Trimmed(rest.substr(comma + 1));
        if (IsArticle(tail) || (tail.size() == 2 && tail[0] == U'l' && tail[1] == U'\'')) {
            split.article =
                Utf8(tail.substr(0, tail.size() == 2 && tail[1] == U'\'' ? 1 : tail.size()));
            rest = rest.substr(0, comma);
        } else if (cut && (tail.empty() || (AllLetters(tail) && IsCutArticle(tail)))) {
            rest = rest.substr(0, comma);
        }
    }
    if (split.article.empty()) {
        // Leading: "The Title", "L'Empereur".
        std::size_t end = 0;
        while (end < rest.size() && IsWordChar(rest[end])) ++end;
        const std::u32string_view word = rest.substr(0, end);
        if (end < rest.size() && IsArticle(word) &&
            (rest[end] == U' ' || (word == U"l" && rest[end] == U'\''))) {
            split.article = Utf8(word);
            rest = rest.substr(end + 1);
        }
    }
    return split;
}

}  // namespace

TitleKey MakeTitleKey(std::u32string_view title, bool cut) {
    const ArticleAndRest split = SplitArticle(Folded(title), cut);
    return {split.article, CoreOf(split.rest, true, cut)};
}

std::string SpelledCore(std::u32string_view title) {
    return CoreOf(SplitArticle(Folded(title), false).rest);
}

std::string PunctuationOf(std::u32string_view title) {
    std::string marks;
    for (char32_t ch : SplitArticle(Folded(title), false).rest)
        if (ch != U' ' && !IsWordChar(ch)) AppendUtf8(marks, ch);
    return marks;
}

std::string MakeCompanyKey(std::u32string_view company) {
    const std::u32string& folded = Folded(company);
    std::string key;
    int depth = 0;
    bool inWord = false;
    for (char32_t ch : folded) {
        if (ch == U'(') ++depth;
        const bool word = depth == 0 && IsWordChar(ch);
        if (ch == U')' && depth > 0) --depth;
        if (!word) {
            inWord = false;
            continue;
        }
        if (!inWord && !key.empty()) key += ' ';
        inWord = true;
        AppendUtf8(key, ch);
    }
    if (key.starts_with("the ")) key.erase(0, 4);
    return key;
}

KeyMatch MatchTitle(const TitleKey& record, bool recordCut, std::string_view listedCore,
                    std::string_view listedArticle) {
    if (record.core.empty()) return KeyMatch::None;
    if (!record.article.empty() && !listedArticle.empty() && record.article != listedArticle)
        return KeyMatch::None;
    if (record.core == listedCore) return KeyMatch::Exact;
    if (recordCut && listedCore.starts_with(record.core)) return KeyMatch::Prefix;
    return KeyMatch::None;
}

namespace {

// How `a` stands against `b` with their spaces left out: the bytes of `a` that agree with `b`
// from the start, and whether all of `a` did (the rest of `b` is at `bAt`).
struct SqueezedPrefix {
    bool whole = false;
    std::size_t bAt = 0;
};
SqueezedPrefix MatchSqueezed(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && a[i] == ' ') ++i;
        while (j < b.size() && b[j] == ' ') ++j;
        if (i == a.size()) return {true, j};
        if (j == b.size() || a[i] != b[j]) return {false, j};
        ++i;
        ++j;
    }
}

// `shorter` is the first whole words of `words` (its spaces left out), fewer than all of them.
bool IsLeadingWords(std::string_view shorter, std::string_view words) {
    const SqueezedPrefix match = MatchSqueezed(shorter, words);
    // The match must end where a word of `words` ends, with another word after it.
    if (!match.whole || match.bAt == 0 || match.bAt >= words.size()) return false;
    return words[match.bAt - 1] == ' ' || words[match.bAt] == ' ';
}

// `initials` is one word made of the first letters of two or more of `words`.
bool IsInitials(std::string_view initials, std::string_view words) {
    if (initials.size() < 2 || initials.find(' ') != std::string_view::npos) return false;
    std::size_t n = 0;
    for (std::size_t at = 0; at < words.size();) {
        if (n == initials.size() || words[at] != initials[n]) return false;
        ++n;
        const std::size_t space = words.find(' ', at);
        if (space == std::string_view::npos) break;
        at = space + 1;
    }
    return n == initials.size() && n >= 2;
}

}  // namespace

bool MatchCompany(std::string_view recordKey, bool recordCut, std::string_view listedKey) {
    if (recordKey.empty() || listedKey.empty()) return false;
    const SqueezedPrefix match = MatchSqueezed(recordKey, listedKey);
    if (match.whole) {
        std::size_t rest = match.bAt;
        while (rest < listedKey.size() && listedKey[rest] == ' ') ++rest;
        if (rest == listedKey.size() || recordCut) return true;  // the same, or cut
    }
    return IsLeadingWords(recordKey, listedKey) || IsLeadingWords(listedKey, recordKey) ||
           IsInitials(recordKey, listedKey) || IsInitials(listedKey, recordKey);
}

YearComparison CompareYears(std::string_view a, std::string_view b) {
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
    YearComparison result;
    if (!isYear(a) || !isYear(b)) return result;
    bool whole = true;
    result.agreement = YearAgreement::Agree;
    for (std::size_t i = 0; i < 4; ++i) {
        const bool digitA = a[i] >= '0' && a[i] <= '9';
        const bool digitB = b[i] >= '0' && b[i] <= '9';
        whole = whole && digitA && digitB;
        if (digitA && digitB && a[i] != b[i]) result.agreement = YearAgreement::Differ;
    }
    if (result.agreement == YearAgreement::Differ && whole) {
        int difference = 0;
        for (std::size_t i = 0; i < 4; ++i) difference = difference * 10 + (a[i] - b[i]);
        result.difference = difference < 0 ? -difference : difference;
    }
    return result;
}

}  // namespace tally

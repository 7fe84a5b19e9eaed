// SPDX-License-Identifier: MIT
#include "reports/datafile_name.h"

#include <array>
#include <vector>

namespace tally {

namespace {

// Splits an entry's name into title, kind, year and publisher. SplitEntryName cuts the name at its
// first bracket, has WithoutVersion take version words off the end of the title, then reads the
// round groups in order: kinds, a date, a publisher. The small tests before it decide what a group
// or word is, and they look at its form alone. Nothing is rejected: a part that isn't found stays
// empty.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsDigitOrUnknown(char c) {
    return IsDigit(c) || c == 'x' || c == 'X';
}
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
// Folds only the letters A to Z; other bytes, such as those of UTF-8 characters, must be equal as
// they are.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}
bool StartsIgnoringCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && EqualsIgnoringCase(text.substr(0, start.size()), start);
}

// "1990", "199x", "1990-05", "1990-05-31": the first two digits known, the rest may be x.
bool IsDate(std::string_view text) {
    // The lengths are those of year, year-month and year-month-day, and they keep the reads below
    // within the text. Only the form is tested, so "1990-99" passes too.
    if (text.size() != 4 && text.size() != 7 && text.size() != 10) return false;
    if (!IsDigit(text[0]) || !IsDigit(text[1]) || !IsDigitOrUnknown(text[2]) ||
        !IsDigitOrUnknown(text[3]))
        return false;
    // Each further part is a dash and two characters: for ten characters the dashes are at 4 and
    // 7.
    for (std::size_t at = 4; at < text.size(); at += 3)
        if (text[at] != '-' || !IsDigitOrUnknown(text[at + 1]) || !IsDigitOrUnknown(text[at + 2]))
            return false;
    return true;
}

// The groups that say an entry is not the product itself: "(demo)", "(demo-playable)",
// "(Beta)", "(Proto)", "(Preview)" ...
bool IsOtherKind(std::string_view group) {
    constexpr std::array<std::string_view, 8> kKinds = {"demo",   "beta",  "proto", "preview",
                                                        "sample", "kiosk", "promo", "trailer"};
    for (std::string_view kind : kKinds) {
        if (!StartsIgnoringCase(group, kind)) continue;
        // "demo", "demo-playable", "Beta 2", "Prototype": the word, then nothing or more of it.
        if (group.size() == kind.size()) return true;
        // The character after the word decides, so that "demolition" is not taken for a demo.
        const char next = group[kind.size()];
        if (next == '-' || next == ' ' || (kind == "proto" && Lower(next) == 't')) return true;
    }
    return false;
}

// "v1.1", "V2", "v1.0a": a version word; "r88": a revision's.
bool IsVersion(std::string_view word) {
    // After a "v" one digit is enough, so "v1.0a" passes. After an "r" the rest must be digits
    // too: "r88" is a revision, "r2d2" is not.
    if (word.size() < 2 || !IsDigit(word[1])) return false;
    if (word[0] == 'v' || word[0] == 'V') return true;
    if (word[0] != 'r' && word[0] != 'R') return false;
    for (char c : word.substr(1))
        if (!IsDigit(c)) return false;
    return true;
}

// What follows "rev" or "Rev": "A", "1", "1.2".
bool IsRevisionMark(std::string_view word) {
    if (word.empty()) return false;
    if (word.size() == 1 && word[0] >= 'A' && word[0] <= 'Z') return true;
    return IsDigit(word[0]);
}

}  // namespace

// Takes one mark off the end per round, so several in a row go: "Game v1.1 rev A" loses "rev A",
// then "v1.1". A mark with nothing before it stays, so a title such as "v1.1" isn't emptied. The
// result is a view into the text passed in.
std::string_view WithoutVersion(std::string_view title) {
    for (;;) {
        const std::size_t space = title.rfind(' ');
        if (space == std::string_view::npos) return title;
        const std::string_view last = title.substr(space + 1);
        const std::string_view before = Trimmed(title.substr(0, space));
        if (before.empty()) return title;
        if (IsVersion(last)) {
            title = before;
            continue;
        }
        const std::size_t space2 = before.rfind(' ');
        if (space2 == std::string_view::npos) return title;
        const std::string_view word = before.substr(space2 + 1);
        const std::string_view rest = Trimmed(before.substr(0, space2));
        if (!rest.empty() &&
            (EqualsIgnoringCase(word, "rev") || EqualsIgnoringCase(word, "rev.")) &&
            IsRevisionMark(last)) {
            title = rest;
            continue;
        }
        return title;
    }
}

// "Game v1.1 (demo) (1990-05)(Maker)[a]" gives title "Game", kind "demo", year "1990" and
// publisher "Maker".
EntryName SplitEntryName(std::string_view name) {
    EntryName split;
    name = Trimmed(name);
    const std::size_t groupsAt = name.find_first_of("([");
    const std::string_view title = Trimmed(name.substr(0, groupsAt));
    // A name that begins with a bracket is kept whole as the title, and its groups are not read.
    if (title.empty()) {
        split.title = std::string(name);
        return split;
    }
    split.title = std::string(WithoutVersion(title));
    if (groupsAt == std::string_view::npos) return split;

    // The round groups in order; square ones (flags) are passed over.
    std::vector<std::string_view> groups;
    for (std::size_t at = groupsAt; at < name.size();) {
        const char open = name[at];
        if (open != '(' && open != '[') {
            ++at;
            continue;
        }
        const std::size_t close = name.find(open == '(' ? ')' : ']', at + 1);
        // A group that is never closed ends the reading; those before it still count.
        if (close == std::string_view::npos) break;
        if (open == '(') groups.push_back(Trimmed(name.substr(at + 1, close - at - 1)));
        at = close + 1;
    }
    // The date comes after the kind groups; the publisher after the date.
    std::size_t g = 0;
    // Several kind groups may stand before the date; the first is kept and the others are skipped,
    // so that the date is still found.
    while (g < groups.size() && IsOtherKind(groups[g])) {
        if (split.kind.empty()) split.kind = std::string(groups[g]);
        ++g;
    }
    std::size_t publisherAt = groups.size();
    if (g < groups.size() && IsDate(groups[g])) {
        split.year = std::string(groups[g].substr(0, 4));
        // A "-" in the publisher's place means none is given. The year keeps its x where a digit
        // is unknown, as in "199x".
        if (g + 1 < groups.size() && groups[g + 1] != "-") {
            split.publisher = std::string(groups[g + 1]);
            publisherAt = g + 1;
        }
        // Steps past the date only, so the publisher's group is still ahead. The search below
        // leaves it out by publisherAt, or a publisher whose name begins with a word like "Demo"
        // could become the kind.
        g = g + 1;
    }
    // Other conventions put the kind after the region: "Title (USA) (Beta)".
    for (; split.kind.empty() && g < groups.size(); ++g)
        if (g != publisherAt && IsOtherKind(groups[g])) split.kind = std::string(groups[g]);
    return split;
}

}  // namespace tally

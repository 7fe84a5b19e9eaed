// SPDX-License-Identifier: MIT
#include "reports/datafile_name.h"

#include <vector>

namespace tally {

namespace {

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

// "1990", "199x", "1990-05", "1990-05-31": the first two digits known, the rest may be x.
bool IsDate(std::string_view text) {
    if (text.size() != 4 && text.size() != 7 && text.size() != 10) return false;
    if (!IsDigit(text[0]) || !IsDigit(text[1]) || !IsDigitOrUnknown(text[2]) ||
        !IsDigitOrUnknown(text[3]))
        return false;
    for (std::size_t at = 4; at < text.size(); at += 3)
        if (text[at] != '-' || !IsDigitOrUnknown(text[at + 1]) || !IsDigitOrUnknown(text[at + 2]))
            return false;
    return true;
}

bool IsDemo(std::string_view group) {
    return group.substr(0, 4) == "demo";
}

// "v1.1", "V2", "v1.0a": a version word.
bool IsVersion(std::string_view word) {
    return word.size() >= 2 && (word[0] == 'v' || word[0] == 'V') && IsDigit(word[1]);
}

// The title without a version at its end ("v1.1", "Rev 2").
std::string_view WithoutVersion(std::string_view title) {
    const std::size_t space = title.rfind(' ');
    if (space == std::string_view::npos) return title;
    const std::string_view last = title.substr(space + 1);
    if (IsVersion(last)) return Trimmed(title.substr(0, space));
    const std::string_view before = Trimmed(title.substr(0, space));
    const std::size_t space2 = before.rfind(' ');
    if (space2 != std::string_view::npos && before.substr(space2 + 1) == "Rev" && !last.empty() &&
        (IsDigit(last[0]) || (last.size() == 1 && last[0] >= 'A' && last[0] <= 'Z')))
        return Trimmed(before.substr(0, space2));
    return title;
}

}  // namespace

EntryName SplitEntryName(std::string_view name) {
    EntryName split;
    name = Trimmed(name);
    const std::size_t groupsAt = name.find_first_of("([");
    const std::string_view title = Trimmed(name.substr(0, groupsAt));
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
        if (close == std::string_view::npos) break;
        if (open == '(') groups.push_back(Trimmed(name.substr(at + 1, close - at - 1)));
        at = close + 1;
    }
    std::size_t g = 0;
    while (g < groups.size() && IsDemo(groups[g])) ++g;
    if (g >= groups.size() || !IsDate(groups[g])) return split;
    split.year = std::string(groups[g].substr(0, 4));
    if (g + 1 < groups.size() && groups[g + 1] != "-") split.publisher = std::string(groups[g + 1]);
    return split;
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// The naming convention of many reference lists:
//   Title version (demo) (Date)(Publisher)(System)(...)[flags]
// for example "Secret of Monkey Island, The v1.1 (1990)(Lucasfilm Games)(Disk 1 of 4)[!]".
#include <string>
#include <string_view>

namespace tally {

struct EntryName {
    std::string title;      // without version, groups and flags: "Secret of Monkey Island, The"
    std::string year;       // the date's year, "1990" or "199x"; empty when the name has none
    std::string publisher;  // the group after the date; empty when unknown ("(-)") or absent
    // What the entry is when the name says it is not the product itself: "demo",
    // "demo-playable", "beta", "proto" ... as the name writes it; empty for the product.
    std::string kind;
};

// Splits a name in the convention; a name outside it comes back whole as the title.
EntryName SplitEntryName(std::string_view name);

// A title's version or revision words at its end taken off: "Zork I r88" is "Zork I", and so
// are "Zork I v1.1", "Zork I rev A" and "Zork I Rev 1".
std::string_view WithoutVersion(std::string_view title);

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <string>

#include "kit/menu.h"
#include "ops/program.h"

namespace tally {

// What a search found: the first and the last matching record (0 when none) and the total of
// their prices, added in record order in single precision.
struct MatchRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    float totalPrice = 0;
};
// One pass over the file for the records whose field begins with searchText (see MakeKey);
// field 0 takes every record.
MatchRange FindMatches(Program& p, int searchField, const std::string& searchText);

enum class SearchItem { FindRecord, ChangeRecord, ExitToMainMenu };
extern const Menu<SearchItem> kSearchMenu;
// The field menu under the title "Search Records by".
const Menu<int>& SearchFieldMenu();

// The Search Collection menu: find records by a field's prefix, or change one by number.
void SearchMenu(Program& p);
// Picks a field, asks for the text it should begin with and browses the matches; repeats until
// the field menu is left.
void SearchRecords(Program& p);

}  // namespace tally

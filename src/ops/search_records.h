#pragma once
#include <cstdint>
#include <string>

#include "ops/program.h"

namespace tally {

// One pass over the file: firstMatch, lastMatch and totalPrice of the records whose field
// begins with searchText (see MakeKey); field 0 takes every record.
void FindMatches(Program& p, int searchField, const std::string& searchText);

// The Search Collection menu: find records by a field's prefix, or change one by number.
void SearchMenu(Program& p);
// Picks a field, asks for the text it should begin with and browses the matches; repeats until
// the field menu is left.
void SearchRecords(Program& p);

}  // namespace tally

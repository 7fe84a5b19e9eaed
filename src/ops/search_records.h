#pragma once
#include "ops/program.h"

namespace tally {

// The Search Collection menu: find records by a field's prefix, or change one by number.
void SearchMenu(Program& p);
// Picks a field, asks for the text it should begin with and browses the matches; repeats until
// the field menu is left.
void SearchRecords(Program& p);

}  // namespace tally

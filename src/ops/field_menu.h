// SPDX-License-Identifier: MIT
#pragma once
// The menu of the record's fields that the search and the sort both show, under titles of
// their own: an item a field, standing for its number (1 to 10, in record order), then the way
// out.
#include <string>

#include "kit/menu.h"

namespace tally {

inline constexpr int kLeaveFieldMenu = 0;

Menu<int> FieldMenu(const std::string& title, int titleColumn);

}  // namespace tally

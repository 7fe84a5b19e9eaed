// SPDX-License-Identifier: MIT
#include "ops/field_menu.h"

#include "storage/record.h"

namespace tally {

// Builds a fresh menu on each call, with the caller choosing only the title and its column. An
// item's value is the record's field number itself, so the answer needs no translation, and the
// way out has 0, which no field uses.
Menu<int> FieldMenu(const std::string& title, int titleColumn) {
    Menu<int> menu{.title = title,
                   .top = 5,
                   .left = 29,
                   .right = 50,
                   .titleColumn = titleColumn,
                   .items = {{" Name", 1},
                             {" Company", 2},
                             {" Type", 3},
                             {" Year", 4},
                             {" Disks", 5},
                             {" Disk Type", 6},
                             {" Video", 7},
                             {" Sound", 8},
                             {" Inventory #", kInventoryField},
                             {" Price", kPriceField},
                             {" Exit to Main Menu ", kLeaveFieldMenu}}};
    return menu;
}

}  // namespace tally

/*
 * Gives the program its first menu texts and an empty last key, each text tied to its enum value
 * by position alone, so that an item added, dropped or moved here needs the same change in the
 * enum.
 */
#include "app/menu_lists.h"

namespace tally {

// In the order of the item enums of ops/program.h.
void InitMenuItems(Program& p) {
    p.lastKey = "";
    // The main, edit, other and quit texts also stand in the Menu tables of app/main_menu.cpp; a
    // change of wording has to be made in both.
    p.mainMenuItems = {" Edit Collection", " Sort Collection", " Search Collection ", " Other",
                       " Quit"};
    p.editMenuItems = {" Enter Record", " View Records", " Delete Records", " Exit to Main Menu "};
    p.deleteMenuItems = {" Delete Record", " Delete All  ", " Exit to Main Menu "};
    p.otherMenuItems = {" Print Records", " Change Colors", " Shell to DOS", " Exit to Main Menu "};
    p.colorMenuItems = {" Monochrome", " White over Blue", " Yellow over Blue", " White over Black",
                        " Exit to Main Menu "};
    p.searchMenuItems = {" Find Record", " Change Record", " Exit to Main Menu "};
    p.fieldMenuItems = {" Name",
                        " Company",
                        " Type",
                        " Year",
                        " Disks",
                        " Disk Type",
                        " Video",
                        " Sound",
                        " Inventory #",
                        " Price",
                        " Exit to Main Menu "};
    p.quitMenuItems = {" Exit to DOS", " Return to Program"};
}

}  // namespace tally

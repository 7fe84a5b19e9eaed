#pragma once
// The program-wide state, one object: the kit's part (machine, colours, collection name,
// lastKey, mouse) and the record buffers, positions, total and the eight menu lists.
#include <cstdint>

#include "kit/kit.h"
#include "kit/menu.h"
#include "storage/record.h"

namespace tally {

// The items of each menu, numbered from 1 in the order of its list (app/menu_lists.cpp), for
// IsItem. The field menu's items 1 to 10 are the field numbers.
enum class MainItem { EditCollection = 1, SortCollection, SearchCollection, Other, Quit };
enum class EditItem { EnterRecord = 1, ViewRecords, DeleteRecords, ExitToMainMenu };
enum class DeleteItem { DeleteRecord = 1, DeleteAll, ExitToMainMenu };
enum class OtherItem { PrintRecords = 1, ChangeColors, ShellToDos, ExitToMainMenu };
enum class ColorItem {
    Monochrome = 1,
    WhiteOverBlue,
    YellowOverBlue,
    WhiteOverBlack,
    ExitToMainMenu
};
enum class SearchItem { FindRecord = 1, ChangeRecord, ExitToMainMenu };
enum class FieldItem { ExitToMainMenu = kFieldCount + 1 };
enum class QuitItem { ExitToDos = 1, ReturnToProgram };

struct Program : Kit {
    explicit Program(Machine& m) : Kit(m) {}

    CollectionRecord workRecord;
    CollectionRecord swapRecord;
    // Record numbers and counts are wider than 16 bits, so a file of any size is kept whole.
    std::int64_t currentRecord = 0;
    std::int64_t firstMatch = 0;
    std::int64_t lastMatch = 0;
    float totalPrice = 0;

    MenuItems mainMenuItems;
    MenuItems editMenuItems;
    MenuItems deleteMenuItems;
    MenuItems otherMenuItems;
    MenuItems colorMenuItems;
    MenuItems searchMenuItems;
    MenuItems fieldMenuItems;
    MenuItems quitMenuItems;
};

}  // namespace tally

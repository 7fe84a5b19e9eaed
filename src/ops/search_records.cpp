#include "ops/search_records.h"

#include <array>
#include <cstring>

#include "data/collection_file.h"
#include "ops/change_record.h"
#include "ops/view_records.h"
#include "ui/box.h"
#include "ui/console.h"
#include "ui/field_editor.h"

namespace tally {

namespace {

// What each of the field menu's first ten entries asks for; the entry's number is the field
// searched. The entry field follows the prompt on row 5.
struct SearchPrompt {
    const char* prompt;
    int width;
};
constexpr std::array<SearchPrompt, 10> kSearchPrompts = {{
    {"Name: ", 20},
    {"Company: ", 20},
    {"Type: ", 20},
    {"Year: ", 4},
    {"Disks: ", 3},
    {"Disk Type: ", 4},
    {"Video: ", 20},
    {"Sound: ", 20},
    {"Inventory # ", 5},
    {"Price: ", 8},
}};
constexpr int kExitItem = 11;

}  // namespace

void SearchMenu(Program& p) {
    for (;;) {
        ShowKeyHints(p);
        DrawBox(p, 9, 30, 15, 50, 1);
        PrintAt(p, 10, 32, "Search Collection");
        const std::string choice = RunMenu(p, p.searchMenuItems, 12, 31, 14, 49);
        const MenuItems& items = p.searchMenuItems;
        if (IsItem(choice, items, 1)) {
            SearchRecords(p);
        } else if (IsItem(choice, items, 2)) {
            ChangeRecord(p);
        } else if (IsItem(choice, items, 3) || choice.empty()) {
            return;
        }
    }
}

void SearchRecords(Program& p) {
    for (;;) {
        const std::int64_t count = StartRecordScreen(p);
        if (count == 0) return;
        DrawBox(p, 5, 29, 19, 50, 1);
        PrintAt(p, 6, 31, "Search Records by");
        const std::string choice = RunMenu(p, p.fieldMenuItems, 8, 30, 18, 49);
        std::string searchText;
        ShowKeyHints(p);  // takes the field menu off the screen

        int searchField = 0;
        for (int item = 1; item <= static_cast<int>(kSearchPrompts.size()); ++item) {
            if (IsItem(choice, p.fieldMenuItems, item)) searchField = item;
        }
        if (searchField != 0) {
            const SearchPrompt& prompt = kSearchPrompts[static_cast<std::size_t>(searchField - 1)];
            PrintAt(p, 5, 3, prompt.prompt);
            const int column = 3 + static_cast<int>(std::strlen(prompt.prompt));
            searchText = EditField(p, searchText, 5, column, prompt.width);
            if (p.lastKey == keys::kEsc) return;
            // Enter, Up and Down all search, with the text exactly as typed.
            ViewRecords(p, searchField, searchText);
        } else if (IsItem(choice, p.fieldMenuItems, kExitItem) || choice.empty()) {
            return;
        }
    }
}

}  // namespace tally

#include "ops/search_records.h"

#include <array>
#include <cstring>

#include "kit/box.h"
#include "kit/console.h"
#include "kit/field_editor.h"
#include "machine/numbers_and_text.h"
#include "ops/change_record.h"
#include "ops/record_screen.h"
#include "ops/record_window.h"
#include "ops/view_records.h"
#include "search/search_key.h"
#include "storage/collection_file.h"

namespace tally {

void FindMatches(Program& p, int searchField, const std::string& searchText) {
    const std::int64_t count = RecordCount(p);
    p.currentRecord = 1;
    p.firstMatch = 0;
    p.lastMatch = 0;
    p.totalPrice = 0;
    if (searchField == 0) {
        p.firstMatch = 1;
        p.lastMatch = count;
        TotalPrice(p);
        return;
    }
    const SearchKey key = MakeKey(searchField, searchText);
    float total = 0;
    ScanRecords(p, kCollectionFile, 1, count, 1, [&](std::int64_t no, const std::uint8_t* r) {
        if (Matches(r, key)) {
            if (p.firstMatch == 0) p.firstMatch = no;
            total += StoredPrice(r);
            p.lastMatch = no;
        }
        return false;
    });
    p.totalPrice = total;
    // As a record-by-record scan leaves them: the last record read, the counter past it.
    if (count > 0) GetRecord(p, kCollectionFile, count, p.workRecord);
    p.currentRecord = count + 1;
}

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

}  // namespace

void SearchMenu(Program& p) {
    for (;;) {
        ShowKeyHints(p);
        DrawBox(p, 9, 30, 15, 50, 1);
        PrintAt(p, 10, 32, "Search Collection");
        const std::string choice = RunMenu(p, p.searchMenuItems, 12, 31, 14, 49);
        const MenuItems& items = p.searchMenuItems;
        if (IsItem(choice, items, SearchItem::FindRecord)) {
            SearchRecords(p);
        } else if (IsItem(choice, items, SearchItem::ChangeRecord)) {
            ChangeRecord(p);
        } else if (IsItem(choice, items, SearchItem::ExitToMainMenu) || choice.empty()) {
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
        } else if (IsItem(choice, p.fieldMenuItems, FieldItem::ExitToMainMenu) || choice.empty()) {
            return;
        }
    }
}

}  // namespace tally

#include "ops/search_records.h"

#include <array>
#include <cstring>

#include "data/collection_file.h"
#include "kit/box.h"
#include "kit/console.h"
#include "kit/field_editor.h"
#include "machine/numbers_and_text.h"
#include "ops/change_record.h"
#include "ops/record_window.h"
#include "ops/view_records.h"

namespace tally {

// A text key is the stored field with its padding, upper-cased; a number key is its display
// form without spaces. A key shorter than n is whole, so it cannot equal a text of length n.
bool Matches(const CollectionRecord& record, const SearchKey& key) {
    const std::size_t n = key.text.size();
    if (key.field == 0) return true;
    if (key.field <= kTextFieldCount) {
        const std::string& stored = FieldText(record, key.field);
        if (stored.size() < n) return false;
        for (std::size_t i = 0; i < n; ++i) {
            if (UpperChar(stored[i]) != key.text[i]) return false;
        }
        return true;
    }
    // Upper-cased like the text, so that a price shown as "NaN" or "Inf" is found however its
    // letters are typed; digits, signs and the "E" of an exponent are upper case already.
    const std::string number = UpperCase(Trim(
        key.field == kInventoryField ? IntegerText(record.inventoryNo) : RealText(record.price)));
    return number.compare(0, n, key.trimmed) == 0;
}

SearchKey MakeKey(int searchField, const std::string& searchText) {
    return {searchField, searchText, Trim(searchText)};
}

void FindMatches(Program& p, int searchField, const std::string& searchText) {
    const std::int64_t count = RecordCount(p);
    p.currentRecord = 1;
    p.firstMatch = 0;
    p.lastMatch = 0;
    p.totalPrice = 0;
    const SearchKey key = MakeKey(searchField, searchText);
    if (searchField == 0) {
        p.firstMatch = 1;
        p.lastMatch = count;
        TotalPrice(p);
        return;
    }
    for (p.currentRecord = 1; p.currentRecord <= count; ++p.currentRecord) {
        GetRecord(p, kCollectionFile, p.currentRecord, p.workRecord);
        if (Matches(p.workRecord, key)) {
            if (p.firstMatch == 0) p.firstMatch = p.currentRecord;
            p.totalPrice += p.workRecord.price;
            p.lastMatch = p.currentRecord;
        }
    }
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

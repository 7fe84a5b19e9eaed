// SPDX-License-Identifier: MIT
#include "ops/search_records.h"

#include <array>
#include <cstring>

#include "kit/box.h"
#include "kit/console.h"
#include "kit/field_editor.h"
#include "machine/numbers_and_text.h"
#include "ops/change_record.h"
#include "ops/field_menu.h"
#include "ops/record_screen.h"
#include "ops/record_window.h"
#include "ops/view_records.h"
#include "search/search_key.h"
#include "storage/collection_file.h"

namespace tally {

// Runs searches from the menu down to a prefix match over the stored records. SearchMenu leads to
// SearchRecords, which turns a chosen field and a typed text into a call of ViewRecords; that in
// turn calls FindMatches for the range and total it shows. They share the Program state:
// FindMatches moves currentRecord and, when there are records, overwrites workRecord, so a caller
// must set its position again afterwards.
MatchRange FindMatches(Program& p, int searchField, const std::string& searchText) {
    const std::int64_t count = RecordCount(p);
    p.currentRecord = 1;
    MatchRange found;
    if (searchField == 0) {
        found.first = 1;
        found.last = count;
        found.totalPrice = TotalPrice(p);
        return found;
    }
    const SearchKey key = MakeKey(searchField, searchText);
    // Kept in float, as in TotalPrice, so both paths round each partial sum alike.
    float total = 0;
    ScanRecords(p, kCollectionFile, 1, count, 1, [&](std::int64_t no, const std::uint8_t* r) {
        if (Matches(r, key)) {
            // Record numbers start at 1, so 0 can mean that nothing has matched yet. Matches at 3,
            // 7 and 9 give first 3 and last 9.
            if (found.first == 0) found.first = no;
            total += StoredPrice(r);
            found.last = no;
        }
        // False keeps the scan going after a match; the total and the last match need every
        // record.
        return false;
    });
    found.totalPrice = total;
    // As a record-by-record scan leaves them: the last record read, the counter past it.
    if (count > 0) GetRecord(p, kCollectionFile, count, p.workRecord);
    p.LeaveCounterPast(count);
    return found;
}

namespace {

// What each of the field menu's first ten entries asks for; the entry's number is the field
// searched. The entry field follows the prompt on row 5.
struct SearchPrompt {
    const char* prompt;
    int width;
};
// Order matters: entry i belongs to field i + 1.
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

const Menu<SearchItem> kSearchMenu{.title = "Search Collection",
                                   .top = 9,
                                   .left = 30,
                                   .right = 50,
                                   .titleColumn = 32,
                                   .items = {{" Find Record", SearchItem::FindRecord},
                                             {" Change Record", SearchItem::ChangeRecord},
                                             {" Exit to Main Menu ", SearchItem::ExitToMainMenu}}};

const Menu<int>& SearchFieldMenu() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const Menu<int> menu = FieldMenu("Search Records by", 31);
    return menu;
}

void SearchMenu(Program& p) {
    for (;;) {
        ShowKeyHints(p);
        const MenuAnswer<SearchItem> answer = RunMenu(p, kSearchMenu);
        if (answer.Is(SearchItem::FindRecord)) {
            SearchRecords(p);
        } else if (answer.Is(SearchItem::ChangeRecord)) {
            ChangeRecord(p);
        } else if (answer.Is(SearchItem::ExitToMainMenu) || answer.cancelled()) {
            return;
        }
    }
}

void SearchRecords(Program& p) {
    for (;;) {
        const std::int64_t count = StartRecordScreen(p);
        if (count == 0) return;
        const MenuAnswer<int> answer = RunMenu(p, SearchFieldMenu());
        std::string searchText;
        ShowKeyHints(p);  // takes the field menu off the screen

        // An answer without an item becomes the leave value here, so it never reaches the table
        // index below.
        const int searchField = answer.item > 0 ? answer.choice : kLeaveFieldMenu;
        if (searchField != kLeaveFieldMenu) {
            const SearchPrompt& prompt = kSearchPrompts[static_cast<std::size_t>(searchField - 1)];
            PrintAt(p, 5, 3, prompt.prompt);
            // The edit starts right behind the prompt: "Year: " has 6 characters, so its field
            // begins at column 9.
            const int column = 3 + static_cast<int>(std::strlen(prompt.prompt));
            searchText = EditField(p, searchText, 5, column, prompt.width);
            // Esc leaves the whole search, not just this prompt, and the typed text is dropped.
            if (p.lastKey == keys::kEsc) return;
            // Enter, Up and Down all search, with the text exactly as typed.
            ViewRecords(p, searchField, searchText);
        } else if (answer.Is(kLeaveFieldMenu) || answer.cancelled()) {
            return;
        }
    }
}

}  // namespace tally

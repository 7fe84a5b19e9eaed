#include "app/main_menu.h"

#include "app/change_colors.h"
#include "app/shell.h"
#include "kit/box.h"
#include "kit/console.h"
#include "ops/collection_prompt.h"
#include "ops/delete_records.h"
#include "ops/enter_records.h"
#include "ops/print_records.h"
#include "ops/search_records.h"
#include "ops/sort_records.h"
#include "ops/view_records.h"
#include "storage/collection_file.h"

namespace tally {

namespace {

// Asks for a collection and runs the menu in it; the collection is closed again on the way back,
// so that its lock is held only while this program works in it.
void InCollection(Program& p, void (*menu)(Program&)) {
    PromptCollectionName(p);
    if (!p.collectionName.empty()) menu(p);
    CloseCollection(p);
}

}  // namespace

void MainMenu(Program& p) {
    for (;;) {
        ShowKeyHints(p);
        DrawBox(p, 8, 29, 16, 49, 1);
        PrintAt(p, 9, 35, "Main Menu");
        const std::string choice = RunMenu(p, p.mainMenuItems, 11, 30, 15, 48);
        const MenuItems& items = p.mainMenuItems;
        if (IsItem(choice, items, MainItem::EditCollection)) {
            InCollection(p, EditCollectionMenu);
        } else if (IsItem(choice, items, MainItem::SortCollection)) {
            InCollection(p, SortMenu);
        } else if (IsItem(choice, items, MainItem::SearchCollection)) {
            InCollection(p, SearchMenu);
        } else if (IsItem(choice, items, MainItem::Other)) {
            OtherMenu(p);
        } else if (IsItem(choice, items, MainItem::Quit) || choice.empty()) {
            QuitProgram(p);
        }
    }
}

void EditCollectionMenu(Program& p) {
    for (;;) {
        ShowKeyHints(p);
        DrawBox(p, 9, 30, 16, 50, 1);
        PrintAt(p, 10, 33, "Edit Collection");
        const std::string choice = RunMenu(p, p.editMenuItems, 12, 31, 15, 49);
        const MenuItems& items = p.editMenuItems;
        if (IsItem(choice, items, EditItem::EnterRecord)) {
            EnterRecords(p);
        } else if (IsItem(choice, items, EditItem::ViewRecords)) {
            ViewRecords(p, 0, "");
        } else if (IsItem(choice, items, EditItem::DeleteRecords)) {
            DeleteRecords(p);
        } else if (IsItem(choice, items, EditItem::ExitToMainMenu) || choice.empty()) {
            return;
        }
    }
}

void OtherMenu(Program& p) {
    for (;;) {
        ShowKeyHints(p);
        DrawBox(p, 9, 30, 16, 50, 1);
        PrintAt(p, 10, 37, "Other");
        const std::string choice = RunMenu(p, p.otherMenuItems, 12, 31, 15, 49);
        const MenuItems& items = p.otherMenuItems;
        if (IsItem(choice, items, OtherItem::PrintRecords)) {
            PrintRecords(p);
            CloseCollection(p);
        } else if (IsItem(choice, items, OtherItem::ChangeColors)) {
            ChangeColors(p);
        } else if (IsItem(choice, items, OtherItem::ShellToDos)) {
            ShellToDos(p);
        } else if (IsItem(choice, items, OtherItem::ExitToMainMenu) || choice.empty()) {
            return;
        }
    }
}

void QuitProgram(Program& p) {
    for (;;) {
        ShowKeyHints(p);
        DrawBox(p, 9, 30, 14, 50, 1);
        PrintAt(p, 10, 34, "Quit Program?");
        const std::string choice = RunMenu(p, p.quitMenuItems, 12, 31, 13, 49);
        if (IsItem(choice, p.quitMenuItems, QuitItem::ExitToDos)) {
            SetColors(p, 15, 0);
            ClearScreen(p);
            PrintText(p, "Thank you for keeping your collection with Tallybook.", Ending::LineEnd);
            PrintText(p, "Your records are saved. Goodbye!", Ending::LineEnd);
            PrintText(p, "", Ending::LineEnd);
            SetColors(p, 7, 0);
            p.machine.Sleep(1);
            p.machine.EndProgram();
        } else if (IsItem(choice, p.quitMenuItems, QuitItem::ReturnToProgram) || choice.empty()) {
            return;
        }
    }
}

}  // namespace tally

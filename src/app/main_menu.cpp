// SPDX-License-Identifier: MIT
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

// Each row carries, beside its text, the MainItem that MainMenu tests for; a row whose value has
// no branch there would only bring the menu up again. Title column 35 centres the nine characters
// of "Main Menu" between columns 29 and 49: six columns before it (29 to 34) and six after it (44
// to 49).
const Menu<MainItem> kMainMenu{.title = "Main Menu",
                               .top = 8,
                               .left = 29,
                               .right = 49,
                               .titleColumn = 35,
                               .items = {{" Edit Collection", MainItem::EditCollection},
                                         {" Sort Collection", MainItem::SortCollection},
                                         {" Search Collection ", MainItem::SearchCollection},
                                         {" Other", MainItem::Other},
                                         {" Quit", MainItem::Quit}}};
// Set one row down and one column right of the main menu: top 9, left 30 and right 50 against 8,
// 29 and 49. The fifteen characters of the title fill columns 33 to 47, which leaves three on
// either side.
const Menu<EditItem> kEditMenu{.title = "Edit Collection",
                               .top = 9,
                               .left = 30,
                               .right = 50,
                               .titleColumn = 33,
                               .items = {{" Enter Record", EditItem::EnterRecord},
                                         {" View Records", EditItem::ViewRecords},
                                         {" Delete Records", EditItem::DeleteRecords},
                                         {" Exit to Main Menu ", EditItem::ExitToMainMenu}}};
const Menu<OtherItem> kOtherMenu{.title = "Other",
                                 .top = 9,
                                 .left = 30,
                                 .right = 50,
                                 .titleColumn = 37,
                                 .items = {{" Print Records", OtherItem::PrintRecords},
                                           {" Change Colors", OtherItem::ChangeColors},
                                           {" Shell to DOS", OtherItem::ShellToDos},
                                           {" Exit to Main Menu ", OtherItem::ExitToMainMenu}}};
const Menu<QuitItem> kQuitMenu{.title = "Quit Program?",
                               .top = 9,
                               .left = 30,
                               .right = 50,
                               .titleColumn = 34,
                               .items = {{" Exit to DOS", QuitItem::ExitToDos},
                                         {" Return to Program", QuitItem::ReturnToProgram}}};

namespace {

// Asks for a collection and runs the menu in it; the collection is closed again on the way back,
// so that its lock is held only while this program works in it.
void InCollection(Program& p, void (*menu)(Program&)) {
    // The prompt leaves its answer in p.collectionName; an empty name means there is no collection
    // to work in, so the menu is skipped, while the close below runs either way.
    PromptCollectionName(p);
    if (!p.collectionName.empty()) menu(p);
    CloseCollection(p);
}

}  // namespace

// The loop has no break or return, so control comes back to the top after an action and the hints
// and the menu are shown afresh; that is how the [[noreturn]] promise holds. The first three items
// need a collection and go through InCollection, the other two do not.
void MainMenu(Program& p) {
    for (;;) {
        ShowKeyHints(p);
        const MenuAnswer<MainItem> answer = RunMenu(p, kMainMenu);
        if (answer.Is(MainItem::EditCollection)) {
            InCollection(p, EditCollectionMenu);
        } else if (answer.Is(MainItem::SortCollection)) {
            InCollection(p, SortMenu);
        } else if (answer.Is(MainItem::SearchCollection)) {
            InCollection(p, SearchMenu);
        } else if (answer.Is(MainItem::Other)) {
            OtherMenu(p);
        } else if (answer.Is(MainItem::Quit) || answer.cancelled()) {
            // A cancelled menu asks the same question as Quit, so one stray key does not end the
            // program; when QuitProgram returns, the loop goes on.
            QuitProgram(p);
        }
    }
}

// MainMenu calls this through InCollection, so a collection name has been given before the first
// action. Several actions can follow one another until the exit item or a cancelled answer returns
// there, and the close comes next.
void EditCollectionMenu(Program& p) {
    for (;;) {
        ShowKeyHints(p);
        const MenuAnswer<EditItem> answer = RunMenu(p, kEditMenu);
        if (answer.Is(EditItem::EnterRecord)) {
            EnterRecords(p);
        } else if (answer.Is(EditItem::ViewRecords)) {
            ViewRecords(p, 0, "");
        } else if (answer.Is(EditItem::DeleteRecords)) {
            DeleteRecords(p);
        } else if (answer.Is(EditItem::ExitToMainMenu) || answer.cancelled()) {
            return;
        }
    }
}

void OtherMenu(Program& p) {
    for (;;) {
        ShowKeyHints(p);
        const MenuAnswer<OtherItem> answer = RunMenu(p, kOtherMenu);
        if (answer.Is(OtherItem::PrintRecords)) {
            PrintRecords(p);
            // OtherMenu is not run through InCollection, so nothing further up closes a collection
            // that printing has opened; the close has to stand here.
            CloseCollection(p);
        } else if (answer.Is(OtherItem::ChangeColors)) {
            ChangeColors(p);
        } else if (answer.Is(OtherItem::ShellToDos)) {
            ShellToDos(p);
        } else if (answer.Is(OtherItem::ExitToMainMenu) || answer.cancelled()) {
            return;
        }
    }
}

// MainMenu calls this outside InCollection, after the collection has been closed. EndProgram does
// not come back, as it ends the program by throwing ProgramEnded, so the loop needs no return
// after the farewell.
void QuitProgram(Program& p) {
    for (;;) {
        ShowKeyHints(p);
        const MenuAnswer<QuitItem> answer = RunMenu(p, kQuitMenu);
        if (answer.Is(QuitItem::ExitToDos)) {
            SetColors(p, 15, 0);
            ClearScreen(p);
            PrintText(p, "Thank you for keeping your collection with Tallybook.", Ending::LineEnd);
            PrintText(p, "Your records are saved. Goodbye!", Ending::LineEnd);
            PrintText(p, "", Ending::LineEnd);
            SetColors(p, 7, 0);
            p.machine.Sleep(1);
            p.machine.EndProgram();
        } else if (answer.Is(QuitItem::ReturnToProgram) || answer.cancelled()) {
            return;
        }
    }
}

}  // namespace tally

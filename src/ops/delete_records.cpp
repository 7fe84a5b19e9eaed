#include "ops/delete_records.h"

#include <cstdint>
#include <string>

#include "data/collection_file.h"
#include "kit/box.h"
#include "kit/console.h"
#include "kit/field_editor.h"
#include "machine/numbers_and_text.h"
#include "ops/record_window.h"

namespace tally {

namespace {

// The temporary file lies beside the collection, so that putting it in the collection's place
// is a rename within one directory and never a move between file systems.
std::string TempFileName(const std::string& collectionName) {
    const std::size_t slash = collectionName.rfind('/');
    const std::string directory =
        slash == std::string::npos ? std::string() : collectionName.substr(0, slash + 1);
    return directory + "$$$temp.000";
}

// A fresh, empty temporary file as file number 3. A leftover one contributes nothing: it is
// removed, and the new one is created exclusively, so a link left under that name is never
// followed and whatever it points at stays untouched.
std::string OpenTempFile(Program& p) {
    const std::string temp = TempFileName(p.collectionName);
    if (FileExists(temp)) DeleteFile(temp);
    p.machine.files.CreateExclusive(temp, kTempFile, kRecordLength);
    return temp;
}

// Puts the temporary file in the collection's place and reopens the collection as file 1. The
// copy is on disk before the one rename replaces the old file, so at every moment there is a
// collection file, either the old one or the new one in full.
void ReplaceCollection(Program& p, const std::string& temp) {
    p.machine.files.Flush(kTempFile);
    p.machine.files.CloseFile(kCollectionFile);
    p.machine.files.CloseFile(kTempFile);
    RenameFile(temp, p.collectionName);
    p.machine.files.OpenRandom(p.collectionName, kCollectionFile, kRecordLength);
}

// Deletes one record chosen by number; false when the user left the field with Esc or empty.
bool DeleteOneRecord(Program& p, std::int64_t count, std::string& entry) {
    ShowKeyHints(p);
    DrawBox(p, 5, 3, 9, 38, 1);
    PrintAt(p, 6, 14, "Delete Record");
    PrintAt(p, 8, 5, "Number of Record to Delete: ", Ending::Stay);

    std::int16_t number = 0;
    for (;;) {
        entry = EditField(p, entry, 8, 33, 4);
        SetNormalColors(p);
        if (p.lastKey == keys::kEsc || entry.empty()) return false;
        // A number without a 16-bit form is refused like any other out of range.
        if (ToInt16(TextValue(Trim(entry)), number) && number >= 1 && number <= count) break;
    }

    const std::string temp = OpenTempFile(p);
    p.currentRecord = 1;
    std::int64_t writePosition = 1;  // as wide as the record numbers, for files of any size
    while (p.currentRecord <= count) {
        GetRecord(p, kCollectionFile, p.currentRecord, p.workRecord);
        if (p.currentRecord != number) {
            PutRecord(p, kTempFile, writePosition, p.workRecord);
            ++writePosition;
        }
        ++p.currentRecord;
    }
    ReplaceCollection(p, temp);

    ShowRecordDone(p, number, " Deleted ");
    return true;
}

// Empties the collection once the user confirms with D. Like a single delete it puts an empty
// file in the collection's place with one rename, so the name never stands without a file.
void DeleteAllRecords(Program& p) {
    ShowKeyHints(p);
    DrawBox(p, 6, 30, 15, 50, 1);
    HideCursor(p);
    PrintAt(p, 7, 33, "Delete Message");
    PrintLines(p, 9, 32,
               {"You are about to", "delete all the", "records in this", "file. Press a key",
                "to abort. Press", "'D' to continue"});
    if (UpperCase(WaitKeyChar(p)) != "D") return;
    ReplaceCollection(p, OpenTempFile(p));
}

}  // namespace

void DeleteRecords(Program& p) {
    std::string entry;  // kept from one " Delete Record" to the next within this visit
    for (;;) {
        const std::int64_t count = StartRecordScreen(p);
        if (count == 0) return;
        DrawBox(p, 9, 30, 15, 50, 1);
        PrintAt(p, 10, 33, "Delete Records");
        const std::string choice = RunMenu(p, p.deleteMenuItems, 12, 31, 14, 49);
        const MenuItems& items = p.deleteMenuItems;
        if (IsItem(choice, items, DeleteItem::DeleteRecord)) {
            if (!DeleteOneRecord(p, count, entry)) return;
        } else if (IsItem(choice, items, DeleteItem::DeleteAll)) {
            DeleteAllRecords(p);
        } else if (IsItem(choice, items, DeleteItem::ExitToMainMenu) || choice.empty()) {
            return;
        }
    }
}

}  // namespace tally

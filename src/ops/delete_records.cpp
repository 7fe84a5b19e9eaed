// SPDX-License-Identifier: MIT
#include "ops/delete_records.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kit/box.h"
#include "kit/console.h"
#include "kit/field_editor.h"
#include "kit/progress.h"
#include "machine/files.h"
#include "machine/numbers_and_text.h"
#include "ops/record_screen.h"
#include "ops/record_window.h"
#include "storage/collection_file.h"

namespace tally {

namespace {

// Records [first, last] of the open collection appended to fd, in runs of at most `run`
// records through the buffer; `copied` counts them for the progress.
void CopyRecords(Program& p, std::int64_t first, std::int64_t last, int fd, RecordBytes* buffer,
                 std::int64_t run, Progress& progress, std::uint64_t& copied) {
    for (std::int64_t at = first; at <= last; at += run) {
        const std::int64_t n = std::min(run, last - at + 1);
        p.machine.files.GetRecords(kCollectionFile, at, n, buffer);
        WriteAll(fd, buffer, static_cast<std::size_t>(n) * kRecordLength, p.collectionName);
        copied += static_cast<std::uint64_t>(n);
        progress.Update(copied);
    }
}

// Deletes one record chosen by number; false when the user left the field with Esc or empty.
bool DeleteOneRecord(Program& p, std::int64_t count, std::string& entry) {
    ShowKeyHints(p);
    DrawBox(p, 5, 3, 9, 38, 1);
    PrintAt(p, 6, 14, "Delete Record");
    PrintAt(p, 8, 5, "Number of Record to Delete: ", Ending::Stay);

    std::int64_t number = 0;
    for (;;) {
        entry = EditField(p, entry, 8, 33, 5);
        SetNormalColors(p);
        if (p.lastKey == keys::kEsc || entry.empty()) return false;
        if (RecordNumberValue(entry, count, number)) break;
    }

    // The work buffer and position are left as a copy record by record leaves them: past the
    // old last record, which it holds.
    CollectionRecord last;
    GetRecord(p, kCollectionFile, count, last);
    // The records before the one deleted and those after it, each part in large runs. Esc
    // while they are copied stops the delete before the new version is put in place.
    Progress progress(p, "Deleting Record", static_cast<std::uint64_t>(count - 1));
    try {
        ReplaceOpenCollection(p, [&](int fd) {
            constexpr std::int64_t kRun = 8192;  // about a megabyte of records a transfer
            const std::int64_t run = std::min<std::int64_t>(kRun, count);
            const auto buffer =
                std::make_unique_for_overwrite<RecordBytes[]>(static_cast<std::size_t>(run));
            std::uint64_t copied = 0;
            CopyRecords(p, 1, number - 1, fd, buffer.get(), run, progress, copied);
            CopyRecords(p, number + 1, count, fd, buffer.get(), run, progress, copied);
        });
    } catch (const OperationCancelled&) {
        ShowCancelled(p, "Delete Cancelled", "Nothing was changed.");
        return true;
    }
    p.workRecord = last;
    p.currentRecord = count + 1;

    // Over a slow link the keys typed at the box can reach the message before it shows.
    ShowRecordDone(p, number, " Deleted ", progress.shown());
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
    ReplaceOpenCollection(p, [](int) {});
}

}  // namespace

const Menu<DeleteItem> kDeleteMenu{.title = "Delete Records",
                                   .top = 9,
                                   .left = 30,
                                   .right = 50,
                                   .titleColumn = 33,
                                   .items = {{" Delete Record", DeleteItem::DeleteRecord},
                                             {" Delete All  ", DeleteItem::DeleteAll},
                                             {" Exit to Main Menu ", DeleteItem::ExitToMainMenu}}};

void DeleteRecords(Program& p) {
    std::string entry;  // kept from one " Delete Record" to the next within this visit
    for (;;) {
        const std::int64_t count = StartRecordScreen(p);
        if (count == 0) return;
        const MenuAnswer<DeleteItem> answer = RunMenu(p, kDeleteMenu);
        if (answer.Is(DeleteItem::DeleteRecord)) {
            if (!DeleteOneRecord(p, count, entry)) return;
        } else if (answer.Is(DeleteItem::DeleteAll)) {
            DeleteAllRecords(p);
        } else if (answer.Is(DeleteItem::ExitToMainMenu) || answer.cancelled()) {
            return;
        }
    }
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "ops/collection_prompt.h"

#include <algorithm>
#include <memory>
#include <string>

#include "kit/box.h"
#include "kit/console.h"
#include "kit/field_editor.h"
#include "machine/numbers_and_text.h"
#include "storage/collection_file.h"
#include "storage/collection_lock.h"

namespace tally {

namespace {

// The message of a busy collection in a box sized to it: its reason on one line, the name on
// the next.
void ShowCollectionBusy(Kit& k, const CollectionBusy& busy) {
    const std::string reason = busy.reason + ":";
    const std::string& name = busy.path;
    const std::string press = "Press any key to continue";
    const int inner = static_cast<int>(std::max({reason.size(), name.size(), press.size()})) + 2;
    const int left = (80 - inner - 2) / 2 + 1;
    ShowKeyHints(k);
    DrawBox(k, 8, left, 15, left + inner + 1, 1);
    HideCursor(k);
    const std::string title = "Collection in Use";
    PrintAt(k, 9, left + 1 + (inner - static_cast<int>(title.size())) / 2, title);
    PrintAt(k, 11, left + 2, reason);
    PrintAt(k, 12, left + 2, name);
    PrintAt(k, 14, left + 2, press);
    WaitKeyChar(k);
}

}  // namespace

void PromptCollectionName(Kit& k, bool toWrite) {
    ShowKeyHints(k);
    k.machine.files.CloseAll();
    k.collectionLock.reset();
    SetNormalColors(k);
    DrawBox(k, 5, 5, 9, 42, 1);
    PrintAt(k, 6, 15, "Collection Name: ", Ending::Stay);
    const std::string offered = k.collectionName;
    k.collectionName = EditField(k, offered, 8, 6, 35);
    if (!k.lastKey.empty()) k.collectionName = "";
    if (k.collectionName.empty()) return;

    // A typed name is upper-cased; one offered (from the command line, or the last one, which is
    // upper-cased already) and taken unchanged is used exactly as it stands.
    if (k.collectionName != offered) k.collectionName = UpperCase(k.collectionName);
    k.machine.files.OpenRandom(k.collectionName, kCollectionFile, kRecordLength);
    if (!toWrite) {
        ShowCollectionName(k);
        return;
    }
    try {
        k.collectionLock =
            std::make_shared<CollectionLock>(CollectionLock::Acquire(k.collectionName));
    } catch (const CollectionBusy& busy) {
        // Nothing was read or written: the other program keeps the collection to itself.
        k.machine.files.CloseFile(kCollectionFile);
        k.collectionName = "";
        ShowCollectionBusy(k, busy);
        return;
    }
    // Opened first so that a name that leads nowhere is reported as such; opened again under
    // the lock, so that file 1 is the file at the name even if another program replaced it in
    // between.
    ReopenCollection(k);
    ShowCollectionName(k);
}

}  // namespace tally

#include "data/collection_prompt.h"

#include "data/collection_file.h"
#include "kit/box.h"
#include "kit/console.h"
#include "kit/field_editor.h"
#include "machine/numbers_and_text.h"

namespace tally {

void PromptCollectionName(Kit& k) {
    ShowKeyHints(k);
    k.machine.files.CloseAll();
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
    ShowCollectionName(k);
}

}  // namespace tally

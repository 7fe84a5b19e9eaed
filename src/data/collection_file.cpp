/*
 * Reads and writes a collection's numbered records through the open file, converting between bytes
 * and CollectionRecord on each access. The file stays open under kCollectionFile while records are
 * used; replacing the whole collection goes through a new file and then a reopen. Closing ends the
 * collection lock too, while reopening keeps it.
 */
#include "data/collection_file.h"

#include "data/replace_collection.h"
#include "kit/box.h"
#include "kit/console.h"

namespace tally {

std::int64_t RecordCount(Kit& k, int fileNo) {
    // Whole-number division, so the bytes of an incomplete last record are not counted.
    return k.machine.files.FileLength(fileNo) / kRecordLength;
}

void GetRecord(Kit& k, int fileNo, std::int64_t recordNo, CollectionRecord& record) {
    RecordBytes bytes;
    k.machine.files.GetRecord(fileNo, recordNo, bytes.data());
    DecodeRecord(bytes, record);
}

void PutRecord(Kit& k, int fileNo, std::int64_t recordNo, const CollectionRecord& record) {
    RecordBytes bytes = EncodeRecord(record);
    k.machine.files.PutRecord(fileNo, recordNo, bytes.data());
}

void CloseCollection(Kit& k) {
    // The file is closed before the lock goes, so the next holder of the lock never overlaps with
    // this open file.
    k.machine.files.CloseFile(kCollectionFile);
    k.collectionLock.reset();
}

void ReopenCollection(Kit& k) {
    k.machine.files.CloseFile(kCollectionFile);
    k.machine.files.OpenRandom(k.collectionName, kCollectionFile, kRecordLength);
}

void ReplaceOpenCollection(Kit& k, const std::function<void(int fd)>& write) {
    ReplaceCollection(k.collectionName, write);
    // The replacement is a new file renamed over the name, and the open file would still be the
    // old one. If the replacement throws, this is not reached and the old file stays open.
    ReopenCollection(k);
}

std::int64_t StartRecordScreen(Kit& k) {
    const std::int64_t count = RecordCount(k);
    ShowKeyHints(k);
    HideCursor(k);
    if (count == 0) ShowNoRecords(k);
    return count;
}

}  // namespace tally

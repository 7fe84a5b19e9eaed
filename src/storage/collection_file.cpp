// SPDX-License-Identifier: MIT
#include "storage/collection_file.h"

#include "storage/collection_lock.h"
#include "storage/replace_collection.h"

namespace tally {

std::int64_t RecordCount(Storage& s, int fileNo) {
    // Integer division leaves an incomplete last record uncounted: 300 bytes give 2 records, with
    // 66 bytes over.
    return s.machine.files.FileLength(fileNo) / kRecordLength;
}

void GetRecord(Storage& s, int fileNo, std::int64_t recordNo, CollectionRecord& record) {
    RecordBytes bytes;
    s.machine.files.GetRecord(fileNo, recordNo, bytes.data());
    DecodeRecord(bytes, record);
}

void PutRecord(Storage& s, int fileNo, std::int64_t recordNo, const CollectionRecord& record) {
    RecordBytes bytes = EncodeRecord(record);
    s.machine.files.PutRecord(fileNo, recordNo, bytes.data());
}

void CloseCollection(Storage& s) {
    s.machine.files.CloseFile(kCollectionFile);
    // The lock goes last, so that it is still held while the file is being closed.
    s.collectionLock.reset();
}

void ReopenCollection(Storage& s) {
    // File 1 still stands for the file opened earlier, so its number is freed before the name is
    // opened again.
    s.machine.files.CloseFile(kCollectionFile);
    s.machine.files.OpenRandom(s.collectionName, kCollectionFile, kRecordLength);
}

void ReplaceOpenCollection(Storage& s, const std::function<void(int fd)>& write,
                           const ReplaceSteps& steps) {
    ReplaceCollection(s.collectionName, write, steps);
    ReopenCollection(s);
    // Runs once the new file is under the name; the lock is empty after CloseCollection, hence the
    // test.
    if (s.collectionLock) s.collectionLock->Follow(s.collectionName);
}

}  // namespace tally

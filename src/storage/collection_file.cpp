// SPDX-License-Identifier: MIT
#include "storage/collection_file.h"

#include "storage/collection_lock.h"
#include "storage/replace_collection.h"

namespace tally {

std::int64_t RecordCount(Storage& k, int fileNo) {
    return k.machine.files.FileLength(fileNo) / kRecordLength;
}

void GetRecord(Storage& k, int fileNo, std::int64_t recordNo, CollectionRecord& record) {
    RecordBytes bytes;
    k.machine.files.GetRecord(fileNo, recordNo, bytes.data());
    DecodeRecord(bytes, record);
}

void PutRecord(Storage& k, int fileNo, std::int64_t recordNo, const CollectionRecord& record) {
    RecordBytes bytes = EncodeRecord(record);
    k.machine.files.PutRecord(fileNo, recordNo, bytes.data());
}

void CloseCollection(Storage& k) {
    k.machine.files.CloseFile(kCollectionFile);
    k.collectionLock.reset();
}

void ReopenCollection(Storage& k) {
    k.machine.files.CloseFile(kCollectionFile);
    k.machine.files.OpenRandom(k.collectionName, kCollectionFile, kRecordLength);
}

void ReplaceOpenCollection(Storage& k, const std::function<void(int fd)>& write,
                           const ReplaceSteps& steps) {
    ReplaceCollection(k.collectionName, write, steps);
    ReopenCollection(k);
    if (k.collectionLock) k.collectionLock->Follow(k.collectionName);
}

}  // namespace tally

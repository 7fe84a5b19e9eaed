// SPDX-License-Identifier: MIT
#pragma once
// The open collection: file number 1, a headerless run of 117-byte records numbered from 1.
// The record count always comes from the file's length; nothing about it is kept in between.
#include <algorithm>
#include <cstdint>
#include <functional>

#include "storage/record.h"
#include "storage/replace_collection.h"
#include "storage/storage.h"

namespace tally {

inline constexpr int kCollectionFile = 1;
inline constexpr int kColorFile = 2;

// Record count of an open file of 117-byte records: its length divided by 117.
std::int64_t RecordCount(Storage& s, int fileNo = kCollectionFile);
// Reads record n into the buffer (zeros past the end, as the file service gives them).
void GetRecord(Storage& s, int fileNo, std::int64_t recordNo, CollectionRecord& record);
void PutRecord(Storage& s, int fileNo, std::int64_t recordNo, const CollectionRecord& record);

// Closes the open collection (file 1) and lets go of its lock.
void CloseCollection(Storage& s);
// Opens the collection's name again as file 1, after a new file was put in its place.
void ReopenCollection(Storage& s);
// Puts a new version in the open collection's place through ReplaceCollection (the old one kept
// as the backup) and opens it again as file 1. At every moment there is a collection file, the
// old one or the new one whole. `steps` are told as ReplaceCollection tells them.
void ReplaceOpenCollection(Storage& s, const std::function<void(int fd)>& write,
                           const ReplaceSteps& steps = {});

// Visits the stored bytes of records from `from` one `step` (+1 or -1) at a time, up to and
// including `to`, until visit(recordNo, bytes) says true; the record it stopped on, or to + step.
// The records are read in place in the file's read window, not copied or decoded.
template <typename Visit>
std::int64_t ScanRecords(Storage& s, int fileNo, std::int64_t from, std::int64_t to, int step,
                         Visit&& visit) {
    const bool forward = step > 0;
    std::int64_t no = from;
    while (forward ? no <= to : no >= to) {
        const FileTable::RecordSpan span = s.machine.files.PeekRecords(fileNo, no, forward);
        if (span.first > span.last) return to + step;  // the file ended early
        const std::int64_t stop = forward ? std::min(to, span.last) : std::max(to, span.first);
        const std::uint8_t* bytes = span.bytes + (no - span.first) * kRecordLength;
        for (;; no += step, bytes += step * kRecordLength) {
            if (visit(no, bytes)) return no;
            if (no == stop) break;
        }
        no += step;
    }
    return no;
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// Reads a collection file from start to end without changing it, a block of records at a time,
// through the same file table as every other read of a collection (so one open, one check of
// what the name leads to, one set of messages and one zero fill). The record count is taken
// once, at the start, so a reader sees the whole collection as it was then (a replace puts a new
// file in place and leaves the open one whole).
#include <cstdint>
#include <string>
#include <vector>

#include "machine/files.h"
#include "storage/record.h"

namespace tally {

class CollectionReader {
  public:
    // The collection at the path, opened for reading only in a file table of the reader's own;
    // a link at the path is followed as the writers follow it (ResolvedCollectionPath).
    // Throws ServiceError ("File not found: NAME", ...) when it cannot be read.
    explicit CollectionReader(const std::string& path);
    CollectionReader(const CollectionReader&) = delete;
    CollectionReader& operator=(const CollectionReader&) = delete;

    std::int64_t count() const { return count_; }
    // Bytes after the last whole record.
    std::int64_t partialBytes() const { return partial_; }
    // The next record, false at the end.
    bool Next(RecordBytes& bytes);
    // The number of the record Next gave last.
    std::int64_t recordNo() const { return next_ - 1; }
    // The records from the next one to the end of its block, read in place and valid until the
    // next call, for a caller that scans many at once; afterwards recordNo() is the last of
    // them. False at the end.
    bool NextRun(const std::uint8_t*& records, std::int64_t& count);

  private:
    // Reads the block that starts with the next record.
    void ReadBlock();

    FileTable files_;
    std::int64_t count_ = 0;
    std::int64_t partial_ = 0;
    std::int64_t next_ = 1;
    std::vector<std::uint8_t> block_;
    std::int64_t blockFirst_ = 1;
    std::int64_t blockCount_ = 0;
};

}  // namespace tally

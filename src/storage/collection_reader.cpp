// SPDX-License-Identifier: MIT
#include "storage/collection_reader.h"

#include <algorithm>
#include <cstring>

#include "storage/collection_path.h"

namespace tally {

namespace {
// A block is read in one transfer past the table's read window, so a reader holds one block.
constexpr std::int64_t kBlockRecords = 1024;
constexpr int kReaderFile = 1;
}  // namespace

CollectionReader::CollectionReader(const std::string& path) {
    // Another user's link in a shared directory is refused here as the writers refuse it: a
    // reader that followed it would copy that user's choice of file into its output.
    files_.OpenReadOnly(ResolvedCollectionPath(path), kReaderFile, kRecordLength);
    const std::int64_t length = files_.FileLength(kReaderFile);
    count_ = length / kRecordLength;
    partial_ = length % kRecordLength;
}

void CollectionReader::ReadBlock() {
    blockFirst_ = next_;
    blockCount_ = std::min(kBlockRecords, count_ - next_ + 1);
    block_.resize(static_cast<std::size_t>(blockCount_) * kRecordLength);
    // Shortened since the start: what is gone reads as zeros, as the file table gives it.
    files_.GetRecords(kReaderFile, blockFirst_, blockCount_, block_.data());
}

bool CollectionReader::Next(RecordBytes& bytes) {
    if (next_ > count_) return false;
    if (next_ >= blockFirst_ + blockCount_) ReadBlock();
    std::memcpy(bytes.data(),
                block_.data() + static_cast<std::size_t>(next_ - blockFirst_) * kRecordLength,
                kRecordLength);
    ++next_;
    return true;
}

bool CollectionReader::NextRun(const std::uint8_t*& records, std::int64_t& count) {
    if (next_ > count_) return false;
    if (next_ >= blockFirst_ + blockCount_) ReadBlock();
    records = block_.data() + static_cast<std::size_t>(next_ - blockFirst_) * kRecordLength;
    count = blockFirst_ + blockCount_ - next_;
    next_ += count;
    return true;
}

}  // namespace tally

/*
 * Reads a collection file front to back, one fixed-length record per call, from a buffer refilled
 * a block at a time. The constructor opens the file and takes the record count from its size; Next
 * copies out the next record until that count is reached, and the destructor closes the
 * descriptor. A separate helper tells whether two paths lead to the same file.
 */
#include "cli/collection_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "machine/files.h"
#include "machine/service_error.h"

namespace tally {

namespace {
constexpr std::int64_t kBlockRecords = 1024;
}

CollectionReader::CollectionReader(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw ServiceError(FileErrorMessage(errno, path));
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        // A constructor that throws gets no destructor call, so this branch closes the descriptor
        // itself.
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd_);
        fd_ = -1;
        throw ServiceError(FileErrorMessage(error, path));
    }
    // Bytes beyond the last whole record are counted in partial_ only; Next does not return them.
    count_ = info.st_size / kRecordLength;
    partial_ = info.st_size % kRecordLength;
}

// Device and inode together identify a file, so links and different spellings of a path compare
// equal; a path that cannot be examined gives false.
bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

CollectionReader::~CollectionReader() {
    if (fd_ >= 0) ::close(fd_);
}

bool CollectionReader::Next(RecordBytes& bytes) {
    if (next_ > count_) return false;
    if (next_ >= blockFirst_ + blockCount_) {
        blockFirst_ = next_;
        // Records count from 1, hence the + 1: of 2500 records the blocks hold 1024, 1024 and 452.
        blockCount_ = std::min(kBlockRecords, count_ - next_ + 1);
        const std::size_t want = static_cast<std::size_t>(blockCount_) * kRecordLength;
        block_.resize(want);
        std::size_t got = 0;
        const off_t offset = static_cast<off_t>(blockFirst_ - 1) * kRecordLength;
        while (got < want) {
            const ssize_t n =
                ::pread(fd_, block_.data() + got, want - got, offset + static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw ServiceError(FileErrorMessage(errno, path_));
            // Shortened since the open: what is gone reads as zeros, as the file service gives.
            if (n == 0) {
                std::memset(block_.data() + got, 0, want - got);
                break;
            }
            got += static_cast<std::size_t>(n);
        }
    }
    std::memcpy(bytes.data(),
                block_.data() + static_cast<std::size_t>(next_ - blockFirst_) * kRecordLength,
                kRecordLength);
    ++next_;
    return true;
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "storage/collection_shape.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "storage/record.h"

namespace tally {

namespace {
// Judges an open descriptor first by its length and then by the leading bytes of up to eight
// records, with pread so that the descriptor's own file offset stays where it was.
constexpr int kRecordsLookedAt = 8;
}

std::optional<std::string> NotACollection(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::nullopt;  // the write that follows reports it
    if (info.st_size % kRecordLength != 0) {
        return "its " + std::to_string(info.st_size) + " bytes are not a whole number of " +
               std::to_string(kRecordLength) + "-byte records";
    }
    RecordBytes bytes{};
    for (int n = 0; n < kRecordsLookedAt; ++n) {
        const ssize_t got =
            ::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(n) * kRecordLength);
        // An empty file has passed the length test, since 0 is a multiple of the record length,
        // and leaves here at the first read without objection.
        if (got != static_cast<ssize_t>(bytes.size())) break;
        for (int i = 0; i < kInventoryOffset; ++i) {
            if (bytes[static_cast<std::size_t>(i)] == '\n' ||
                bytes[static_cast<std::size_t>(i)] == '\r') {
                return "record " + std::to_string(n + 1) + " holds a line end, as text does";
            }
        }
    }
    return std::nullopt;
}

}  // namespace tally

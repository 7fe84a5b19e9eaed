// SPDX-License-Identifier: MIT
#pragma once
// Random-access files of fixed-length records, reached by file number.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "machine/service_error.h"

namespace tally {

class FileTable {
  public:
    FileTable() = default;
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;
    ~FileTable();

    // Opens the file for reading and writing, creating it empty when it does not exist.
    void OpenRandom(const std::string& name, int fileNo, int recordLength);
    // Opens an existing file for reading only, for a program that must not change it; a write
    // to it fails as a write to a write-protected disk does. A link at the name is refused: the
    // caller resolves the name first, by the rule it follows links by.
    void OpenReadOnly(const std::string& name, int fileNo, int recordLength);
    std::int64_t FileLength(int fileNo);
    // Reads record n (from 1) into the buffer; past the end the unread part is zero-filled and
    // AtEnd becomes true.
    void GetRecord(int fileNo, std::int64_t recordNo, void* buffer);
    void PutRecord(int fileNo, std::int64_t recordNo, const void* buffer);
    // A run of count consecutive records from firstRecordNo in one transfer, for a caller that
    // moves many at once; past the end reads zero-fill as GetRecord does.
    void GetRecords(int fileNo, std::int64_t firstRecordNo, std::int64_t count, void* buffer);
    void PutRecords(int fileNo, std::int64_t firstRecordNo, std::int64_t count, const void* buffer);
    // The whole records of the read window around record recordNo, read in place: bytes points
    // at record first, and the window holds first to last. A window that must be read anew is
    // read toward the direction of a scan (forward: from recordNo on; backward: up to it). Past
    // the end of the file, first > last. Valid until the next call on this table.
    struct RecordSpan {
        const std::uint8_t* bytes = nullptr;
        std::int64_t first = 1, last = 0;
    };
    RecordSpan PeekRecords(int fileNo, std::int64_t recordNo, bool forward);
    bool AtEnd(int fileNo) const;
    void CloseFile(int fileNo);
    void CloseAll();
    bool IsOpen(int fileNo) const { return open_.count(fileNo) != 0; }
    const std::string& NameOf(int fileNo) const;

    // Counts record writes, so that a caller can prove it wrote nothing.
    std::uint64_t writes() const { return writes_; }

    struct WindowBuffer {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };

  private:
    struct OpenFile {
        int fd = -1;
        std::string name;
        int recordLength = 0;
        bool atEnd = false;
        bool readOnly = false;
        // A window of the file read ahead, so that a scan record by record costs one read a
        // window rather than one a record. A write through this table inside it is copied into
        // it; any other write through this table drops it.
        WindowBuffer window;
        off_t windowStart = 0;
        std::size_t windowLength = 0;
        bool windowValid = false;
        bool windowReachesEnd = false;
        // For a scan, a small file is read whole and kept across scans. Every window is kept
        // only while the file stays as it was read: its length, modification and change times,
        // taken when it was read, are checked whenever the length is asked for (as every
        // operation begins), and so is the file the name leads to.
        // After a write of ours, which the window kept up with, the next length taken gives the
        // new stamp.
        bool windowWhole = false;
        bool stampStale = false;
        off_t stampSize = 0;
        struct timespec stampTime {};
        struct timespec stampChange {};
    };
    void Open(const std::string& name, int fileNo, int recordLength, bool readOnly);
    // Reads the window anew from start, or, for a scan (whole), the whole file when it is small.
    void FillWindow(OpenFile& file, off_t start, bool whole);
    void CheckWindow(OpenFile& file, const struct stat& info);
    void FollowTheName(OpenFile& file, struct stat& info);
    void ReadThroughWindow(OpenFile& file, off_t offset, std::size_t want, char* bytes);
    void KeepWindowAfterWrite(OpenFile& file, off_t offset, std::size_t want, const char* bytes);
    const OpenFile& Get(int fileNo) const;
    OpenFile& Get(int fileNo);

    std::map<int, OpenFile> open_;
    std::uint64_t writes_ = 0;
};

// Writes all the bytes at the descriptor's offset, resuming after a short write; a failure is a
// ServiceError naming `name`.
void WriteAll(int fd, const void* bytes, std::size_t size, const std::string& name);

// The message for a failed file service: the reason, then the file name.
std::string FileErrorMessage(int errorNumber, const std::string& name);

// An open(2) that failed, with its error number for a caller that words it otherwise.
struct OpenFailed : ServiceError {
    OpenFailed(int errorNumber, const std::string& message)
        : ServiceError(message), error(errorNumber) {}
    int error;
};

// Opens `name` (open(2)'s flags and mode) as a file that must be a regular one: the open never
// waits (a FIFO or a device put at the name is refused, never waited on), and anything but a
// regular file is closed again and refused with a ServiceError naming `shown`.
int OpenRegularFile(const std::string& name, int flags, mode_t mode, const std::string& shown);

// The message for a name that leads to something other than a regular file.
std::string NotRegularMessage(const std::string& shown);

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "machine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "machine/service_error.h"
#include "machine/visible_text.h"

namespace tally {

std::string FileErrorMessage(int errorNumber, const std::string& name) {
    const char* reason;
    switch (errorNumber) {
        case ENOENT:
            reason = "File not found";
            break;
        case ENOTDIR:
            reason = "Path not found";
            break;
        case EACCES:
        case EPERM:
            reason = "Permission denied";
            break;
        case EROFS:
            reason = "Disk write-protected";
            break;
        case ENOSPC:
        case EDQUOT:
            reason = "Disk full";
            break;
        case EISDIR:
            reason = "Path/File access error";
            break;
        case ENAMETOOLONG:
        case EINVAL:
            reason = "Bad file name";
            break;
        case EMFILE:
        case ENFILE:
            reason = "Too many files";
            break;
        case EIO:
            reason = "Device I/O error";
            break;
        case EXDEV:
            reason = "Rename across disks";
            break;
        case EEXIST:
            reason = "File already exists";
            break;
        default:
            reason = std::strerror(errorNumber);
            break;
    }
    // A name may hold any byte but NUL and "/": the terminal must see none of them raw.
    return std::string(reason) + ": " + VisibleText(name);
}

namespace {

[[noreturn]] void Fail(int errorNumber, const std::string& name) {
    throw ServiceError(FileErrorMessage(errorNumber, name));
}

// A name with a missing directory is "Path not found"; a missing file itself is created.
[[noreturn]] void FailOpen(int errorNumber, const std::string& name) {
    if (errorNumber == ENOENT) Fail(ENOTDIR, name);
    Fail(errorNumber, name);
}

}  // namespace

FileTable::~FileTable() {
    CloseAll();
}

const FileTable::OpenFile& FileTable::Get(int fileNo) const {
    auto it = open_.find(fileNo);
    if (it == open_.end()) throw ServiceError("Bad file number: " + std::to_string(fileNo));
    return it->second;
}

FileTable::OpenFile& FileTable::Get(int fileNo) {
    return const_cast<OpenFile&>(static_cast<const FileTable*>(this)->Get(fileNo));
}

const std::string& FileTable::NameOf(int fileNo) const {
    return Get(fileNo).name;
}

void FileTable::OpenRandom(const std::string& name, int fileNo, int recordLength) {
    Open(name, fileNo, recordLength, false);
}

void FileTable::OpenReadOnly(const std::string& name, int fileNo, int recordLength) {
    Open(name, fileNo, recordLength, true);
}

void FileTable::Open(const std::string& name, int fileNo, int recordLength, bool readOnly) {
    if (open_.count(fileNo)) throw ServiceError("File already open: " + name);
    if (name.empty() || name.find('\0') != std::string::npos) Fail(EINVAL, name);
    const int fd = [&] {
        try {
            return OpenRegularFile(name, readOnly ? O_RDONLY | O_NOFOLLOW : O_RDWR | O_CREAT, 0666,
                                   name);
        } catch (const OpenFailed& failed) {
            if (readOnly) Fail(failed.error, name);
            FailOpen(failed.error, name);
        }
    }();
    OpenFile file;
    file.fd = fd;
    file.name = name;
    file.recordLength = recordLength;
    file.readOnly = readOnly;
    open_[fileNo] = std::move(file);
}

std::int64_t FileTable::FileLength(int fileNo) {
    OpenFile& file = Get(fileNo);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) Fail(errno, file.name);
    FollowTheName(file, info);
    CheckWindow(file, info);
    return info.st_size;
}

// Another program may have put a new file at the name (tar x, an editor's save, a copy by
// rename): from now on the file at the name is the one read and written, never the one it
// replaced, whose records written back would undo that change.
void FileTable::FollowTheName(OpenFile& file, struct stat& info) {
    struct stat named {};
    if (::stat(file.name.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return;
    if (named.st_dev == info.st_dev && named.st_ino == info.st_ino) return;
    int fd = -1;
    try {
        fd = OpenRegularFile(file.name, file.readOnly ? O_RDONLY | O_NOFOLLOW : O_RDWR, 0,
                             file.name);
    } catch (const ServiceError&) {
        return;  // the file open now stays the one read
    }
    struct stat now {};
    if (::fstat(fd, &now) != 0) {
        ::close(fd);
        return;
    }
    ::close(file.fd);
    file.fd = fd;
    file.windowValid = false;
    info = now;
}

namespace {
bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}
}  // namespace

void FileTable::CheckWindow(OpenFile& file, const struct stat& info) {
    if (!file.windowValid) return;
    if (file.stampStale) {
        // Since the last stamp only our own writes, each copied into the window or beside it.
        if (file.windowWhole && info.st_size != static_cast<off_t>(file.windowLength)) {
            file.windowValid = false;
            return;
        }
        file.stampSize = info.st_size;
        file.stampTime = info.st_mtim;
        file.stampChange = info.st_ctim;
        file.stampStale = false;
    } else if (info.st_size != file.stampSize || !SameTime(info.st_mtim, file.stampTime) ||
               !SameTime(info.st_ctim, file.stampChange)) {
        // The change time too: a copy that puts the modification time back (cp -p, rsync -t,
        // tar x) cannot put it back.
        file.windowValid = false;
    }
}

void FileTable::GetRecord(int fileNo, std::int64_t recordNo, void* buffer) {
    GetRecords(fileNo, recordNo, 1, buffer);
}

namespace {
constexpr std::size_t kWindowSize = 256 * 1024;
// Up to this length (about 143,000 records) a scan reads the file whole, once, and the scans
// after it read it in memory; a larger file, and a read of a few records where no scan has read
// the file, are read a window at a time.
constexpr off_t kWholeFileLimit = 16 * 1024 * 1024;

// Reads as much of [offset, offset + want) as the file holds; the count of bytes read.
std::size_t ReadAt(int fd, const std::string& name, char* bytes, std::size_t want, off_t offset) {
    std::size_t got = 0;
    while (got < want) {
        ssize_t n = ::pread(fd, bytes + got, want - got, offset + static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno, name);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}
}  // namespace

namespace {
// Room for at least size bytes; what was there is not kept, and the new room is not cleared, as
// the read that follows fills it.
void Reserve(FileTable::WindowBuffer& window, std::size_t size) {
    if (window.size >= size) return;
    window.bytes.reset();
    window.bytes = std::make_unique_for_overwrite<char[]>(size);
    window.size = size;
}
}  // namespace

void FileTable::FillWindow(OpenFile& file, off_t start, bool whole) {
    file.windowValid = false;
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) Fail(errno, file.name);
    if (whole && info.st_size <= kWholeFileLimit) {
        // Room past the length, so that a read that stops short shows the end was seen.
        const std::size_t room = static_cast<std::size_t>(info.st_size) + kWindowSize;
        Reserve(file.window, room);
        file.windowStart = 0;
        file.windowLength = ReadAt(file.fd, file.name, file.window.bytes.get(), room, 0);
        file.windowReachesEnd = file.windowLength < room;
        file.windowWhole =
            file.windowReachesEnd && static_cast<off_t>(file.windowLength) == info.st_size;
    } else {
        Reserve(file.window, kWindowSize);
        file.windowStart = start;
        file.windowLength = ReadAt(file.fd, file.name, file.window.bytes.get(), kWindowSize, start);
        file.windowReachesEnd = file.windowLength < kWindowSize;
        file.windowWhole = false;
    }
    file.stampSize = info.st_size;
    file.stampTime = info.st_mtim;
    file.stampChange = info.st_ctim;
    file.stampStale = false;
    file.windowValid = true;
}

void FileTable::ReadThroughWindow(OpenFile& file, off_t offset, std::size_t want, char* bytes) {
    const off_t end = file.windowStart + static_cast<off_t>(file.windowLength);
    const bool inside =
        file.windowValid && offset >= file.windowStart &&
        (offset + static_cast<off_t>(want) <= end || (file.windowReachesEnd && offset <= end));
    if (!inside) {
        // Scans go both ways: a miss just before the window reads the window that ends there.
        const bool backwards = file.windowValid && offset < file.windowStart &&
                               offset + static_cast<off_t>(kWindowSize) > file.windowStart;
        const off_t start = backwards ? std::max<off_t>(0, offset + static_cast<off_t>(want) -
                                                               static_cast<off_t>(kWindowSize))
                                      : offset;
        FillWindow(file, start, false);
    }
    const off_t available =
        std::clamp<off_t>(file.windowStart + static_cast<off_t>(file.windowLength) - offset, 0,
                          static_cast<off_t>(want));
    std::memcpy(bytes, file.window.bytes.get() + (offset - file.windowStart),
                static_cast<std::size_t>(available));
    std::memset(bytes + available, 0, want - static_cast<std::size_t>(available));
    file.atEnd = static_cast<std::size_t>(available) < want;
}

void FileTable::KeepWindowAfterWrite(OpenFile& file, off_t offset, std::size_t want,
                                     const char* bytes) {
    if (!file.windowValid) return;
    const off_t start = file.windowStart;
    const off_t end = start + static_cast<off_t>(file.windowLength);
    const off_t writeEnd = offset + static_cast<off_t>(want);
    if (offset >= start && writeEnd <= end) {
        // A record rewritten inside the window: the window keeps up with it.
        std::memcpy(file.window.bytes.get() + (offset - start), bytes, want);
    } else if (writeEnd > start && (offset < end || file.windowReachesEnd)) {
        // Overlapping the window, or growing the file that the window saw the end of.
        file.windowValid = false;
    }
    // The file's stamp changes with this write; the window has kept up with it.
    file.stampStale = file.windowValid;
}

void FileTable::GetRecords(int fileNo, std::int64_t firstRecordNo, std::int64_t count,
                           void* buffer) {
    OpenFile& file = Get(fileNo);
    if (firstRecordNo < 1) throw ServiceError("Bad record number: " + file.name);
    auto* bytes = static_cast<char*>(buffer);
    std::size_t want = static_cast<std::size_t>(count * file.recordLength);
    off_t offset = static_cast<off_t>((firstRecordNo - 1) * file.recordLength);
    if (want <= kWindowSize / 4) {
        ReadThroughWindow(file, offset, want, bytes);
        return;
    }
    std::size_t got = ReadAt(file.fd, file.name, bytes, want, offset);
    std::memset(bytes + got, 0, want - got);
    file.atEnd = got < want;
}

FileTable::RecordSpan FileTable::PeekRecords(int fileNo, std::int64_t recordNo, bool forward) {
    OpenFile& file = Get(fileNo);
    if (recordNo < 1) throw ServiceError("Bad record number: " + file.name);
    const auto length = static_cast<off_t>(file.recordLength);
    const off_t offset = static_cast<off_t>(recordNo - 1) * length;
    const off_t end = file.windowStart + static_cast<off_t>(file.windowLength);
    const bool inside = file.windowValid && offset >= file.windowStart && offset + length <= end;
    if (!inside) {
        // Backward, the window ends with the record asked for, at a record boundary.
        const off_t records = static_cast<off_t>(kWindowSize) / length;
        const off_t start =
            forward ? offset : std::max<off_t>(0, offset + length - records * length);
        FillWindow(file, start, true);
    }
    RecordSpan span;
    // The window starts on a record boundary unless GetRecords put it elsewhere.
    const off_t skew = file.windowStart % length;
    const off_t firstOffset = skew == 0 ? file.windowStart : file.windowStart + length - skew;
    const off_t whole =
        (file.windowStart + static_cast<off_t>(file.windowLength) - firstOffset) / length;
    if (whole <= 0 || offset < firstOffset || offset + length > firstOffset + whole * length) {
        return span;  // past the end of the file
    }
    span.first = firstOffset / length + 1;
    span.last = span.first + whole - 1;
    span.bytes = reinterpret_cast<const std::uint8_t*>(file.window.bytes.get() +
                                                       (firstOffset - file.windowStart));
    return span;
}

void FileTable::PutRecord(int fileNo, std::int64_t recordNo, const void* buffer) {
    PutRecords(fileNo, recordNo, 1, buffer);
}

void FileTable::PutRecords(int fileNo, std::int64_t firstRecordNo, std::int64_t count,
                           const void* buffer) {
    OpenFile& file = Get(fileNo);
    if (file.readOnly) Fail(EROFS, file.name);
    if (firstRecordNo < 1) throw ServiceError("Bad record number: " + file.name);
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t want = static_cast<std::size_t>(count * file.recordLength);
    off_t offset = static_cast<off_t>((firstRecordNo - 1) * file.recordLength);
    KeepWindowAfterWrite(file, offset, want, bytes);
    struct stat before {};
    bool sized = ::fstat(file.fd, &before) == 0;
    std::size_t put = 0;
    while (put < want) {
        ssize_t n = ::pwrite(file.fd, bytes + put, want - put, offset + static_cast<off_t>(put));
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            // Never leave part of a record behind where the write was extending the file.
            if (sized && put > 0 && offset + static_cast<off_t>(want) > before.st_size) {
                const off_t whole =
                    static_cast<off_t>(put / static_cast<std::size_t>(file.recordLength) *
                                       static_cast<std::size_t>(file.recordLength));
                if (::ftruncate(file.fd, std::max<off_t>(before.st_size, offset + whole)) != 0) {
                    // the write error is the one worth reporting
                }
            }
            // What the window was given may not be in the file.
            file.windowValid = false;
            Fail(error, file.name);
        }
        put += static_cast<std::size_t>(n);
    }
    writes_ += static_cast<std::uint64_t>(count);
}

bool FileTable::AtEnd(int fileNo) const {
    return Get(fileNo).atEnd;
}

void FileTable::CloseFile(int fileNo) {
    auto it = open_.find(fileNo);
    if (it == open_.end()) return;
    ::close(it->second.fd);
    open_.erase(it);
}

void FileTable::CloseAll() {
    for (auto& [number, file] : open_) ::close(file.fd);
    open_.clear();
}

int OpenRegularFile(const std::string& name, int flags, mode_t mode, const std::string& shown) {
    const int fd = ::open(name.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) throw OpenFailed(errno, FileErrorMessage(errno, shown));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        Fail(error, shown);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw ServiceError(NotRegularMessage(shown));
    }
    // Reads and writes of a regular file never wait anyway; the flag is dropped so that nothing
    // later takes it for a descriptor that may.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::string NotRegularMessage(const std::string& shown) {
    // A directory, a FIFO or a device where a file belongs: the one word for all of them.
    return FileErrorMessage(EISDIR, shown);
}

void WriteAll(int fd, const void* bytes, std::size_t size, const std::string& name) {
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno, name);
        }
        at += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "storage/collection_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "machine/files.h"
#include "machine/visible_text.h"
#include "storage/collection_path.h"
#include "storage/leftover_files.h"

namespace tally {

namespace {

// What another program is told; the pid is left out when the holder could not leave it.
std::string BusyReason(long pid) {
    if (pid <= 0) return "Open in another Tallybook";
    return "Open in another Tallybook (process " + std::to_string(pid) + ")";
}

// The holder writes its process id just after it takes the lock, so a reader that comes in
// between waits a moment for it.
long HolderPid(int fd) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        char text[32] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        if (n > 0) {
            const long pid = std::strtol(text, nullptr, 10);
            if (pid > 0) return pid;
        }
        ::usleep(2000);
    }
    return -1;
}

// Takes the kernel lock on fd without waiting; on failure closes fd and throws.
void LockOrThrow(int fd, const std::string& path, bool pidKept) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return;
    const int error = errno;
    if (error == EWOULDBLOCK) {
        const long pid = pidKept ? HolderPid(fd) : -1;
        ::close(fd);
        throw CollectionBusy(BusyReason(pid), path, pid);
    }
    ::close(fd);
    throw ServiceError(FileErrorMessage(error, path));
}

bool SameFile(int fd, const std::string& name) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(name.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// The collection's own file for its lock, or -1 where there is none yet.
int OpenCollectionFile(const std::string& target, const std::string& path) {
    try {
        return OpenRegularFile(target, O_RDONLY | O_NOFOLLOW, 0, path);
    } catch (const OpenFailed& failed) {
        if (failed.error == ENOENT) return -1;
        throw;
    }
}

}  // namespace

// The lock is held on NAME.LCK beside the file the name resolves to: a delete or a sort puts a
// new file in the collection's place, and a lock on the old file alone would keep nobody out
// of the new one. The lock file is removed when the lock is let go; a program that opened it
// just before finds, once it has the lock, that the name leads elsewhere and starts again.
CollectionLock CollectionLock::Acquire(const std::string& path) {
    const std::string target = ResolvedCollectionPath(path);
    // Refused at once: such a name could be made, but no save could put its files beside it.
    if (target.size() - DirectoryPart(target).size() > kLongestCollectionName) {
        throw ServiceError(
            "Bad file name (its last part is longer than " +
            std::to_string(kLongestCollectionName) +
            " bytes, which leaves no room for the files kept beside it): " + VisibleText(path));
    }
    const std::string name = target + ".LCK";
    CollectionLock lock;
    bool onLockFile = true;
    for (int attempt = 0; attempt < 20 && lock.fd_ < 0; ++attempt) {
        int fd = -1;
        bool mine = true;
        try {
            fd = OpenRegularFile(name, O_RDWR | O_CREAT | O_NOFOLLOW, 0644, name);
        } catch (const OpenFailed& failed) {
            if (failed.error != EACCES) throw;
            // Another user's lock file is locked as it is.
            try {
                fd = OpenRegularFile(name, O_RDONLY | O_NOFOLLOW, 0, name);
                mine = false;
            } catch (const OpenFailed& again) {
                if (again.error != ENOENT && again.error != EACCES) throw;
            }
        }
        if (fd < 0) {
            // A directory that takes no new file takes no file in the collection's place either,
            // so there the collection's own file can carry the lock.
            fd = OpenRegularFile(target, O_RDONLY | O_NOFOLLOW, 0, path);
            LockOrThrow(fd, path, false);
            lock.fd_ = fd;
            onLockFile = false;
            break;
        }
        LockOrThrow(fd, path, true);
        if (!SameFile(fd, name)) {
            ::close(fd);  // let go by a holder that removed it after this open
            continue;
        }
        lock.fd_ = fd;
        if (!mine) break;
        lock.lockName_ = name;
        const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
        // The pid only makes the message to another program better; the lock holds without it.
        [[maybe_unused]] const bool kept =
            ::ftruncate(fd, 0) == 0 &&
            ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
    }
    if (lock.fd_ < 0) throw ServiceError(FileErrorMessage(EAGAIN, name));
    // Another name of the same file (a hard link) has a lock file of its own; the file itself
    // is locked too, so that the two meet.
    if (onLockFile) {
        const int file = OpenCollectionFile(target, path);
        if (file >= 0) {
            if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
                ::close(file);
                throw CollectionBusy(BusyReason(-1) + " under another name", path, -1);
            }
            lock.files_.push_back(file);
        }
    }
    TidyLeftovers(target);
    return lock;
}

void CollectionLock::Follow(const std::string& path) {
    if (files_.empty()) return;  // the lock is on the collection's own file, or there was none
    int file = -1;
    try {
        file = OpenCollectionFile(ResolvedCollectionPath(path), path);
    } catch (const std::exception&) {
        return;  // the lock file still keeps every spelling of the name out
    }
    if (file < 0) return;
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        ::close(file);
        return;
    }
    files_.push_back(file);
    // The one before stays held: it is the backup now, which no other name may change.
    while (files_.size() > 2) {
        ::close(files_.front());
        files_.erase(files_.begin());
    }
}

void CollectionLock::Release() {
    for (int file : files_) ::close(file);
    files_.clear();
    if (fd_ < 0) return;
    // Removed while still held, and only while the name is still this lock's file.
    if (!lockName_.empty() && SameFile(fd_, lockName_)) ::unlink(lockName_.c_str());
    ::close(fd_);
    fd_ = -1;
    lockName_.clear();
}

CollectionLock::CollectionLock(CollectionLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      lockName_(std::move(other.lockName_)),
      files_(std::move(other.files_)) {
    other.lockName_.clear();
    other.files_.clear();
}

CollectionLock& CollectionLock::operator=(CollectionLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
        lockName_ = std::move(other.lockName_);
        files_ = std::move(other.files_);
        other.lockName_.clear();
        other.files_.clear();
    }
    return *this;
}

CollectionLock::~CollectionLock() {
    Release();
}

}  // namespace tally

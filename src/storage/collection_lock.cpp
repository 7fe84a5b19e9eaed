#include "storage/collection_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "machine/files.h"
#include "storage/collection_path.h"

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

}  // namespace

// The lock is held on NAME.LCK beside the file the name resolves to, never on the collection's
// own file: a delete or a sort puts a new file in the collection's place, and a lock on the old
// file would keep nobody out of the new one. The lock file stays when the lock is let go, so
// two programs always lock the same file; a file that merely exists blocks nobody.
CollectionLock CollectionLock::Acquire(const std::string& path) {
    const std::string target = ResolvedCollectionPath(path);
    const std::string name = target + ".LCK";
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
        LockOrThrow(fd, path, true);
        const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
        // The pid only makes the message to another program better; the lock holds without it.
        [[maybe_unused]] const bool kept =
            ::ftruncate(fd, 0) == 0 &&
            ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
        return CollectionLock(fd);
    }
    if (errno != EACCES) throw ServiceError(FileErrorMessage(errno, name));
    // Another user's lock file is locked as it is.
    fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        LockOrThrow(fd, path, true);
        return CollectionLock(fd);
    }
    if (errno != ENOENT && errno != EACCES) throw ServiceError(FileErrorMessage(errno, name));
    // A directory that takes no new file takes no file in the collection's place either, so
    // there the collection's own file can carry the lock.
    fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ServiceError(FileErrorMessage(errno, path));
    LockOrThrow(fd, path, false);
    return CollectionLock(fd);
}

CollectionLock::CollectionLock(CollectionLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

CollectionLock& CollectionLock::operator=(CollectionLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

// Closing the only descriptor of the lock file lets the lock go.
CollectionLock::~CollectionLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace tally

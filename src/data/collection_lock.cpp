#include "data/collection_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "machine/files.h"

namespace tally {

// A flock on a side file: the collection itself is replaced by rename, so a lock on it would
// stay with the old version.
CollectionLock CollectionLock::Acquire(const std::string& path) {
    const std::string side = path + ".lock";
    const int fd = ::open(side.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw ServiceError(FileErrorMessage(errno, side));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char text[32] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        ::close(fd);
        const long pid = n > 0 ? std::atol(text) : 0;
        throw CollectionBusy(
            path + " is open in another Tallybook (process " + std::to_string(pid) + ")", pid);
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The pid is only for the message; the lock holds without it.
    }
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

CollectionLock::~CollectionLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace tally

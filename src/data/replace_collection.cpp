/*
 * Swaps a collection for a newly written one while keeping the previous version as a backup. The
 * new contents go to a side file first, and the collection's name is moved to it by rename only
 * once they are complete and synced. Restoring exchanges the collection and its backup, so the
 * version restored over becomes the backup.
 */
#include "data/replace_collection.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "machine/files.h"
#include "machine/service_error.h"

namespace tally {

namespace {

[[noreturn]] void Fail(const std::string& name) {
    throw ServiceError(FileErrorMessage(errno, name));
}

void Durable(int fd, const std::string& name) {
    if (::fsync(fd) != 0) Fail(name);
}

}  // namespace

void ReplaceCollection(const std::string& path, const std::function<void(int fd)>& write) {
    const std::string temp = path + ".new";
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) Fail(temp);
    try {
        write(fd);
        // Synced before the rename below, so the name is not moved to contents that have yet to
        // reach the disk.
        Durable(fd, temp);
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    ::close(fd);
    const std::string backup = path + ".BAK";
    ::unlink(backup.c_str());
    // A hard link gives the old contents a second name while the collection stays in place. ENOENT
    // means there is no old collection to keep, so a first write goes on without a backup.
    if (::link(path.c_str(), backup.c_str()) != 0 && errno != ENOENT) {
        ::unlink(temp.c_str());
        Fail(backup);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        Fail(path);
    }
}

void RestoreCollection(const std::string& path) {
    const std::string backup = path + ".BAK";
    const std::string temp = path + ".old";
    if (::access(backup.c_str(), F_OK) != 0) Fail(backup);
    ::unlink(temp.c_str());
    // The current version is held under a third name, because the next rename takes its place.
    if (::link(path.c_str(), temp.c_str()) != 0 && errno != ENOENT) Fail(temp);
    if (std::rename(backup.c_str(), path.c_str()) != 0) Fail(path);
    if (std::rename(temp.c_str(), backup.c_str()) != 0) Fail(backup);
}

}  // namespace tally

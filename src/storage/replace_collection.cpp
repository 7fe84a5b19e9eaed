// SPDX-License-Identifier: MIT
#include "storage/replace_collection.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "machine/files.h"
#include "machine/service_error.h"
#include "storage/collection_path.h"
#include "storage/leftover_files.h"
#include "storage/record.h"

namespace tally {

namespace {

[[noreturn]] void Fail(int errorNumber, const std::string& name) {
    throw ServiceError(FileErrorMessage(errorNumber, name));
}

// A new file beside the collection, created with its final mode (so that nobody can open it
// wider in between) and removed again unless it was put in the collection's place.
struct TempFile {
    std::string name;
    int fd = -1;
    bool placed = false;

    TempFile(const std::string& target, mode_t mode, const std::string& shown,
             std::string (*nameOf)(const std::string&, int)) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            name = nameOf(target, attempt);
            try {
                fd = OpenRegularFile(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode, shown);
                return;
            } catch (const OpenFailed& failed) {
                if (failed.error != EEXIST) Fail(failed.error, shown);
            } catch (...) {
                ::unlink(name.c_str());  // made by this open (O_EXCL), but not usable
                throw;
            }
        }
        Fail(EEXIST, name);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (fd >= 0) ::close(fd);
        if (!placed) ::unlink(name.c_str());
    }
};

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Makes the names in the directory of `path` durable. A file system that cannot sync a
// directory says EINVAL; only an I/O error means the change may not be on disk.
void SyncDirectory(const std::string& path, const std::string& shown) {
    const std::string directory = DirectoryPart(path).empty() ? "." : DirectoryPart(path);
    const Descriptor dir{::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0 && ::fsync(dir.fd) != 0 && errno == EIO) Fail(EIO, shown);
}

void CopyAll(int from, int to, const std::string& fromName, const std::string& toName) {
    constexpr std::size_t kChunk = 1 << 20;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kChunk);
    for (;;) {
        const ssize_t n = ::read(from, buffer.get(), kChunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno, fromName);
        }
        if (n == 0) return;
        WriteAll(to, buffer.get(), static_cast<std::size_t>(n), toName);
    }
}

// Where hard links are refused, the backup is a copy.
bool LinkRefused(int error) {
    return error == EPERM || error == EXDEV || error == EMLINK || error == ENOTSUP ||
           error == EOPNOTSUPP || error == ENOSYS;
}

// A file system that cannot swap two names says so in one of these.
bool ExchangeRefused(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// What stands at the backup's name when it is no backup this program could have made: what it
// is, whose, and how it is cleared. `message` is the short form the program ends with.
[[noreturn]] void NotABackup(const std::string& backup, const struct stat& info,
                             const std::string& message) {
    const char* kind = S_ISLNK(info.st_mode)    ? "a symbolic link"
                       : S_ISFIFO(info.st_mode) ? "a FIFO (a named pipe)"
                       : S_ISDIR(info.st_mode)  ? "a directory"
                       : S_ISSOCK(info.st_mode) ? "a socket"
                       : S_ISREG(info.st_mode)  ? "a file"
                                                : "a device";
    const bool mine = info.st_uid == ::geteuid();
    std::string whose = "yours";
    if (!mine) {
        const passwd* owner = ::getpwuid(info.st_uid);
        whose = owner ? std::string("user ") + owner->pw_name
                      : "user " + std::to_string(static_cast<unsigned long>(info.st_uid));
    }
    const std::string clear =
        mine || !DirectoryOf(backup).shared
            ? "remove it (or move it away) and try again"
            : "only its owner or root can remove it from this shared directory; until then "
              "keep the collection in a directory of your own";
    throw BackupPlaceTaken(
        message, "Refused: " + backup + ", where the backup goes, is " + kind + " of " + whose +
                     ", not a backup Tallybook made; nothing was changed: " + clear);
}

// The backup's place must take a regular file of this user's: what stands there now is
// replaced by one rename, which would fail (or, in a shared directory, be refused) only after
// the new version stood.
void CheckBackupPlace(const std::string& backup) {
    struct stat info {};
    if (::lstat(backup.c_str(), &info) != 0) return;
    if (!S_ISREG(info.st_mode)) NotABackup(backup, info, NotRegularMessage(backup));
    if (info.st_uid != ::geteuid() && DirectoryOf(backup).shared)
        NotABackup(backup, info, FileErrorMessage(EPERM, backup));
}

// The version at `current` given a second name beside `backup`, to become the backup once the
// new version stands: a hard link, or where there are none a copy with the same mode. Until
// then the older backup stays as it is, so a failure on the way leaves it; dropped (the second
// name removed) unless placed.
class PendingBackup {
  public:
    PendingBackup(const std::string& current, const struct stat& info, const std::string& backup)
        : backup_(backup) {
        bool linked = false;
        for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
            name_ = PendingBackupName(current, attempt);
            if (::link(current.c_str(), name_.c_str()) == 0) {
                linked = true;
            } else if (errno != EEXIST) {
                if (!LinkRefused(errno)) Fail(errno, backup_);
                break;
            }
        }
        if (!linked) {
            TempFile copy(current, info.st_mode & 0777, backup_, PendingBackupName);
            const Descriptor in{OpenRegularFile(current, O_RDONLY | O_NOFOLLOW, 0, current)};
            CopyAll(in.fd, copy.fd, current, backup_);
            if (::fchmod(copy.fd, info.st_mode & 07777) != 0 || ::fsync(copy.fd) != 0)
                Fail(errno, backup_);
            name_ = copy.name;
            copy.placed = true;  // kept under its own name until Place
        }
        armed_ = true;
    }
    PendingBackup(const PendingBackup&) = delete;
    PendingBackup& operator=(const PendingBackup&) = delete;
    ~PendingBackup() {
        if (armed_) ::unlink(name_.c_str());
    }
    // Once the new version stands. A failure here leaves the previous version under its second
    // name, where the next program to take the lock makes it the backup.
    void Place() {
        armed_ = false;
        if (::rename(name_.c_str(), backup_.c_str()) != 0) {
            const int error = errno;
            throw ServiceError("The new version is in place, but the previous one is kept as " +
                               name_ + ", not as the backup: " + FileErrorMessage(error, backup_));
        }
        // A rename between two names of one file changes nothing and leaves both.
        ::unlink(name_.c_str());
    }

  private:
    std::string backup_;
    std::string name_;
    bool armed_ = false;
};

// The new file gets the old one's owner where this process may give it, then its mode (a change
// of owner can clear the set-id bits, which the mode puts back).
void KeepOwnerAndMode(int fd, const struct stat& old, const std::string& shown) {
    struct stat now {};
    if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) Fail(errno, shown);
}

// Puts a first version at a name where there was none; anything that came to the name in the
// meantime stays and refuses it.
void PlaceFirst(const std::string& temp, const std::string& target, const std::string& shown) {
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return;
    if (!ExchangeRefused(errno)) Fail(errno, shown);
    if (::link(temp.c_str(), target.c_str()) != 0) Fail(errno, shown);
    ::unlink(temp.c_str());
}

// Makes the new file durable. When the caller is told how far it has got, the file is written
// out a piece at a time, the next piece begun while the one before it is waited for, so that the
// disk is kept as busy as one fsync keeps it; the fsync then has only what is left to do (the
// file's size, the disk's own cache). A file system that cannot write out a range leaves it all
// to the fsync.
void MakeDurable(int fd, const std::string& shown,
                 const std::function<void(std::uint64_t, std::uint64_t)>& told) {
    if (told) {
        struct stat info {};
        if (::fstat(fd, &info) != 0) Fail(errno, shown);
        const auto size = static_cast<std::uint64_t>(info.st_size);
        constexpr std::uint64_t kPiece = std::uint64_t{8} << 20;
        bool ranges = true;
        const auto range = [&](std::uint64_t at, unsigned flags) {
            if (!ranges || at >= size) return;
            if (::sync_file_range(fd, static_cast<off_t>(at),
                                  static_cast<off_t>(std::min(kPiece, size - at)), flags) == 0)
                return;
            if (errno != EINVAL && errno != ESPIPE && errno != ENOSYS && errno != EOPNOTSUPP)
                Fail(errno, shown);
            ranges = false;
        };
        told(0, size);
        range(0, SYNC_FILE_RANGE_WRITE);
        for (std::uint64_t at = 0; at < size && ranges; at += kPiece) {
            range(at + kPiece, SYNC_FILE_RANGE_WRITE);
            range(at,
                  SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            told(std::min(size, at + kPiece), size);
        }
    }
    if (::fsync(fd) != 0) Fail(errno, shown);
}

// The current version at `target`, which must be a regular file when there is one.
std::optional<struct stat> CurrentVersion(const std::string& target, const std::string& shown) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) {
        if (errno != ENOENT) Fail(errno, shown);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) throw ServiceError(NotRegularMessage(shown));
    return info;
}

}  // namespace

std::string BackupPath(const std::string& path) {
    return ResolvedCollectionPath(path) + ".BAK";
}

void ReplaceCollection(const std::string& path, const std::function<void(int fd)>& write,
                       const ReplaceSteps& steps) {
    // A link at the name stays a link: the file it leads to is the one replaced.
    const std::string target = ResolvedCollectionPath(path);
    const std::string backup = target + ".BAK";
    const std::optional<struct stat> old = CurrentVersion(target, path);

    TempFile temp(target, old ? old->st_mode & 0777 : 0666, path, NewVersionName);
    if (old) KeepOwnerAndMode(temp.fd, *old, path);
    write(temp.fd);
    MakeDurable(temp.fd, path, steps.syncing);
    std::optional<PendingBackup> kept;
    if (old && old->st_size > 0) {
        CheckBackupPlace(backup);
        kept.emplace(target, *old, backup);
    }
    if (steps.keeping) steps.keeping();
    if (old) {
        if (::rename(temp.name.c_str(), target.c_str()) != 0) Fail(errno, path);
    } else {
        PlaceFirst(temp.name, target, path);
    }
    temp.placed = true;
    // Once the new version stands, the previous one must become the backup whatever else fails.
    if (kept) kept->Place();
    SyncDirectory(target, path);
}

void RestoreCollection(const std::string& path) {
    const std::string target = ResolvedCollectionPath(path);
    const std::string backup = target + ".BAK";
    // Only a backup this program could have made: a regular file of the user's own (never a
    // link, which could lead to anyone's file) that holds whole records.
    struct stat kept {};
    if (::lstat(backup.c_str(), &kept) != 0) Fail(errno, backup);
    if (!S_ISREG(kept.st_mode)) NotABackup(backup, kept, NotRegularMessage(backup));
    if (kept.st_uid != ::geteuid())
        NotABackup(backup, kept, "Refused: the backup is another user's file: " + backup);
    if (kept.st_size % kRecordLength != 0) {
        throw ServiceError("Refused: the backup's " + std::to_string(kept.st_size) +
                           " bytes are not whole records: " + backup);
    }
    const Descriptor in{OpenRegularFile(backup, O_RDONLY | O_NOFOLLOW, 0, backup)};
    struct stat opened {};
    if (::fstat(in.fd, &opened) != 0) Fail(errno, backup);
    if (opened.st_dev != kept.st_dev || opened.st_ino != kept.st_ino) Fail(EAGAIN, backup);

    const std::optional<struct stat> current = CurrentVersion(target, path);
    // The collection keeps its own owner and mode whichever version it holds: a collection made
    // private stays private after a restore (the version it replaced, now the backup, keeps
    // the mode it had, which was the collection's).
    if (current) KeepOwnerAndMode(in.fd, *current, backup);
    if (!current || current->st_size == 0) {
        // Nothing to keep: the backup is copied into place and stays the backup.
        ReplaceCollection(path, [&](int fd) { CopyAll(in.fd, fd, backup, path); });
        return;
    }
    // Where the file system can swap two names in one step, the backup and the current version
    // trade places, and at no moment is either of them anywhere but under one of the two names.
    if (::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, backup.c_str(), RENAME_EXCHANGE) == 0) {
        SyncDirectory(target, path);
        return;
    }
    if (!ExchangeRefused(errno)) Fail(errno, path);
    // Elsewhere the current version first gets a second name, the backup is renamed into
    // place, and the second name becomes the backup. Interrupted in between, the collection
    // is the version asked for and the next program to take the lock makes the second name
    // the backup.
    PendingBackup previous(target, *current, backup);
    if (::rename(backup.c_str(), target.c_str()) != 0) Fail(errno, path);
    previous.Place();
    SyncDirectory(target, path);
}

}  // namespace tally

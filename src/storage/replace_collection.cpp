#include "storage/replace_collection.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "machine/files.h"
#include "machine/service_error.h"
#include "storage/collection_path.h"

namespace tally {

namespace {

[[noreturn]] void Fail(int errorNumber, const std::string& name) {
    throw ServiceError(FileErrorMessage(errorNumber, name));
}

// A name beside `base` for this program alone: base.PID.TMP, so that two programs replacing two
// collections of one directory, or one collection each through its own name, never meet in it.
// A leftover under that name (a killed program whose pid came round again) is never written
// through: the next name is taken instead.
std::string TempName(const std::string& base, int attempt) {
    std::string name = base + "." + std::to_string(static_cast<long>(::getpid()));
    if (attempt > 0) name += "-" + std::to_string(attempt);
    return name + ".TMP";
}

// A new file beside the collection, removed again unless it was put in the collection's place.
struct TempFile {
    std::string name;
    int fd = -1;
    bool placed = false;

    TempFile(const std::string& base, const std::string& shown) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            name = TempName(base, attempt);
            fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) return;
            if (errno != EEXIST) Fail(errno, shown);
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

// Keeps the file at `current` (a regular file, no link) as `backup`, in place of any older
// backup: a hard link under a name of its own, then one rename over the old backup, so that at
// every moment there is a whole backup, the old one or the new.
void KeepBackup(const std::string& current, const struct stat& info, const std::string& backup) {
    std::string name;
    bool linked = false;
    for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
        name = TempName(backup, attempt);
        if (::link(current.c_str(), name.c_str()) == 0) {
            linked = true;
        } else if (errno != EEXIST) {
            if (!LinkRefused(errno)) Fail(errno, backup);
            break;
        }
    }
    std::unique_ptr<TempFile> copy;
    if (!linked) {
        copy = std::make_unique<TempFile>(backup, backup);
        name = copy->name;
        const Descriptor in{::open(current.c_str(), O_RDONLY | O_CLOEXEC)};
        if (in.fd < 0) Fail(errno, current);
        CopyAll(in.fd, copy->fd, current, backup);
        if (::fchmod(copy->fd, info.st_mode & 07777) != 0 || ::fsync(copy->fd) != 0)
            Fail(errno, backup);
    }
    if (::rename(name.c_str(), backup.c_str()) != 0) {
        const int error = errno;
        if (linked) ::unlink(name.c_str());
        Fail(error, backup);
    }
    if (copy) copy->placed = true;
    // A rename between two names of one file changes nothing and leaves both.
    if (linked) ::unlink(name.c_str());
    if (DirectoryPart(backup) != DirectoryPart(current)) SyncDirectory(backup, backup);
}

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

}  // namespace

void ReplaceCollection(const std::string& path, const std::function<void(int fd)>& write) {
    // A link at the name stays a link: the file it leads to is the one replaced.
    const std::string target = ResolvedCollectionPath(path);
    struct stat old {};
    const bool hadOld = ::stat(target.c_str(), &old) == 0;
    if (!hadOld && errno != ENOENT) Fail(errno, path);
    if (hadOld && !S_ISREG(old.st_mode)) Fail(EISDIR, path);

    TempFile temp(target, path);
    if (hadOld) KeepOwnerAndMode(temp.fd, old, path);
    write(temp.fd);
    if (::fsync(temp.fd) != 0) Fail(errno, path);
    if (hadOld) KeepBackup(target, old, path + ".BAK");
    if (::rename(temp.name.c_str(), target.c_str()) != 0) Fail(errno, path);
    temp.placed = true;
    SyncDirectory(target, path);
}

void RestoreCollection(const std::string& path) {
    const std::string backup = path + ".BAK";
    // Where the file system can swap two names in one step, the backup and the current version
    // trade places, and at no moment is either of them anywhere but under one of the two names.
    const std::string target = ResolvedCollectionPath(path);
    struct stat current {};
    struct stat kept {};
    if (::lstat(backup.c_str(), &kept) == 0 && S_ISREG(kept.st_mode) &&
        ::stat(target.c_str(), &current) == 0 && S_ISREG(current.st_mode) &&
        ::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, backup.c_str(), RENAME_EXCHANGE) == 0) {
        SyncDirectory(target, path);
        if (DirectoryPart(backup) != DirectoryPart(target)) SyncDirectory(backup, backup);
        return;
    }
    // Elsewhere (another file system, or none that swaps) the backup is copied into a new file
    // that is put in place as any new version is.
    const Descriptor in{::open(backup.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) Fail(errno, backup);
    struct stat info {};
    if (::fstat(in.fd, &info) != 0) Fail(errno, backup);
    if (!S_ISREG(info.st_mode)) Fail(EISDIR, backup);
    ReplaceCollection(path, [&](int fd) { CopyAll(in.fd, fd, backup, path); });
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "storage/collection_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "machine/files.h"
#include "machine/service_error.h"
#include "machine/visible_text.h"

namespace tally {

std::string DirectoryPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

SharedDirectory DirectoryOf(const std::string& path) {
    const std::string directory = DirectoryPart(path).empty() ? "." : DirectoryPart(path);
    struct stat info {};
    if (::stat(directory.c_str(), &info) != 0) return {};
    return {(info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0,
            static_cast<unsigned>(info.st_uid)};
}

std::string ResolvedCollectionPath(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        // The links are followed here by hand, so the kernel's own rule for links in shared
        // directories is applied here too: another user's link there could aim the backup,
        // the lock and the new version at any file of this user's.
        const SharedDirectory directory = DirectoryOf(current);
        if (directory.shared && info.st_uid != ::geteuid() && info.st_uid != directory.owner) {
            throw ServiceError(
                "Refused: " + VisibleText(current) +
                " is another user's link in a shared directory: " + VisibleText(path));
        }
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0) throw ServiceError(FileErrorMessage(errno, path));
        const std::string next(target.data(), static_cast<std::size_t>(n));
        current = !next.empty() && next[0] == '/' ? next : DirectoryPart(current) + next;
    }
    throw ServiceError(FileErrorMessage(ELOOP, path));
}

}  // namespace tally

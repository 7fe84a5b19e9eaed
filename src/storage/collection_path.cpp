#include "storage/collection_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "machine/files.h"
#include "machine/service_error.h"

namespace tally {

std::string DirectoryPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ResolvedCollectionPath(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0) throw ServiceError(FileErrorMessage(errno, path));
        const std::string next(target.data(), static_cast<std::size_t>(n));
        current = !next.empty() && next[0] == '/' ? next : DirectoryPart(current) + next;
    }
    throw ServiceError(FileErrorMessage(ELOOP, path));
}

}  // namespace tally

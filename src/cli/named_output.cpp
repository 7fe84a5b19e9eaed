// SPDX-License-Identifier: MIT
#include "cli/named_output.h"

#include <sys/stat.h>

#include <cerrno>

#include "machine/files.h"
#include "machine/service_error.h"
#include "storage/collection_path.h"

namespace tally {

OutputPlace PlaceOfOutput(const std::string& path) {
    // Refuses another user's link in a shared directory before anything is looked at through it.
    ResolvedCollectionPath(path);
    struct stat info {};
    // /dev/stdout, /dev/fd/3: the system's names of what the user's shell opened, a pipe, a
    // terminal or a file it truncated or appends to, named on purpose.
    if (path.starts_with("/dev/") && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        return OutputPlace::InPlace;
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return OutputPlace::Replaced;
        throw ServiceError(FileErrorMessage(errno, path));
    }
    if (S_ISREG(info.st_mode)) return OutputPlace::Replaced;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return OutputPlace::InPlace;
    // A FIFO may have been put where a file was meant to go, and would wait for ever.
    throw ServiceError(NotRegularMessage(path));
}

}  // namespace tally

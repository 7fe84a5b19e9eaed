// SPDX-License-Identifier: MIT
#include "cli/restore_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "machine/files.h"
#include "machine/service_error.h"
#include "machine/visible_text.h"
#include "storage/collection_lock.h"
#include "storage/collection_shape.h"
#include "storage/replace_collection.h"

namespace tally {

namespace {

// Why the file at the collection's name is plainly none, or nothing (no file is none either).
std::optional<std::string> NotACollectionAt(const std::string& collection) {
    int fd = -1;
    try {
        fd = OpenRegularFile(collection, O_RDONLY, 0, collection);
    } catch (const OpenFailed& failed) {
        // A missing file raises no objection, so a collection that is gone can still be restored;
        // other failures to open go on to the caller.
        if (failed.error == ENOENT) return std::nullopt;
        throw;
    }
    // Empty when the file passes, otherwise the reason that RunRestore prints.
    const std::optional<std::string> why = NotACollection(fd);
    ::close(fd);
    return why;
}

}  // namespace

int RunRestore(const std::string& collection, std::ostream& err, bool force) {
    // Taken before the file is looked at and held until the function returns, so the check and the
    // swap happen under one lock.
    const CollectionLock lock = CollectionLock::Acquire(collection);
    if (!force) {
        if (const std::optional<std::string> why = NotACollectionAt(collection)) {
            err << "tallybook restore: " << VisibleText(collection)
                << " does not look like a collection: " << *why
                << "; nothing restored. `tallybook check " << VisibleText(collection)
                << "` shows what it holds; --force restores over it all the same\n";
            // Leaves before RestoreCollection is called, so both versions stay as they were.
            return 1;
        }
    }
    const std::string backup = BackupPath(collection);
    try {
        RestoreCollection(collection);
    } catch (const BackupPlaceTaken& taken) {
        // Passed on as a ServiceError with its explanation as the message; other errors leave
        // unchanged.
        throw ServiceError(taken.explanation);
    }
    // Reached only after the swap, when the backup's name holds the version that was current
    // before.
    err << VisibleText(collection) << ": the previous version is back; the one it replaced is "
        << VisibleText(backup) << '\n';
    return 0;
}

}  // namespace tally

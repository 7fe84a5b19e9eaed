// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "machine/service_error.h"

namespace tally {

// What stands at the backup's name is none this program could have made (a FIFO, a link, a
// directory, another user's file in a shared directory), so nothing is saved: what() is the
// short message the full-screen program ends with, `explanation` says what it is, whose and how
// to clear it, for the command line.
struct BackupPlaceTaken : ServiceError {
    BackupPlaceTaken(const std::string& message, std::string why)
        : ServiceError(message), explanation(std::move(why)) {}
    std::string explanation;
};

// What a replace tells a caller that shows its steps: how much of the new file has been made
// durable, from 0 to its size, and the moment before the rename that puts it in place, from
// which the new version is kept whatever happens. Either may throw, which leaves the collection
// and its backup as they were.
struct ReplaceSteps {
    std::function<void(std::uint64_t synced, std::uint64_t size)> syncing;
    std::function<void()> keeping;
};

// Puts a new version of the collection at `path` in place: `write` is given the descriptor of a
// new file beside the one `path` resolves to (at offset 0, created with the old version's mode)
// and writes every record into it; the new file is made durable, the previous version becomes
// the backup (BackupPath) once the new one stands, and one rename puts the new file in place. A
// version of nothing (no file, or an empty one) leaves the backup as it was. The caller holds
// the collection's lock. An exception from `write` or a failing step leaves the collection and
// its backup exactly as they were (the exception goes on to the caller).
void ReplaceCollection(const std::string& path, const std::function<void(int fd)>& write,
                       const ReplaceSteps& steps = {});

// Puts the backup back the same way; the current version becomes the backup, so a restore can
// itself be undone. Only a regular backup of this user's own that holds whole records is taken:
// anything else, or none, is a ServiceError with nothing changed. The collection keeps the owner
// (where this user may give it) and the mode it had; the version it replaced keeps its own.
void RestoreCollection(const std::string& path);

// Where the backup of the collection at `path` lives: beside the file the name leads to.
std::string BackupPath(const std::string& path);

}  // namespace tally

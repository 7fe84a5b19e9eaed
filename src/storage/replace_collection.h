#pragma once
#include <functional>
#include <string>

namespace tally {

// Puts a new version of the collection at `path` in place: `write` is given the descriptor of a
// new file beside the one `path` resolves to (at offset 0) and writes every record into it; the
// new file is made durable, the previous version is kept as path + ".BAK", and one rename puts
// the new file in place. The caller holds the collection's lock. An exception from `write` or a
// failing step leaves the collection exactly as it was (the exception goes on to the caller).
void ReplaceCollection(const std::string& path, const std::function<void(int fd)>& write);

// Puts path + ".BAK" back the same way; the current version becomes the backup, so a restore
// can itself be undone. Throws ServiceError when there is no backup.
void RestoreCollection(const std::string& path);

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// The files a save keeps beside a collection for a moment, and what a killed program leaves of
// them: a new version not yet put in place, and a previous version not yet made the backup.
#include <cstddef>
#include <string>
#include <vector>

namespace tally {

// The longest last part of a collection's name (in bytes) that leaves room, within the 255
// bytes a name may have, for every file kept beside it: the longest is the previous version of
// a save, TARGET.PID-N.BAK.TMP, with a seven-digit process id and a two-digit N.
inline constexpr std::size_t kLongestCollectionName = 255 - 19;

// A new version of the collection file `target` while it is written, for this program alone:
// TARGET.PID.TMP (TARGET.PID-N.TMP where a leftover has the name), so that two programs
// replacing two collections of one directory never meet in it.
std::string NewVersionName(const std::string& target, int attempt);
// The previous version while it waits to become the backup: TARGET.PID.BAK.TMP.
std::string PendingBackupName(const std::string& target, int attempt);

// What lies beside the collection at `path` from a save that never ended, by name (nothing for a
// name that no save would follow).
struct Leftovers {
    std::vector<std::string> newVersions;
    std::vector<std::string> pendingBackups;
};
Leftovers FindLeftovers(const std::string& path);

// For a file written anew without a lock (an export's output): a new version whose writer is
// gone, known by the process id in its name, is removed; one of a writer still at work is left
// to it.
void RemoveOrphanedNewVersions(const std::string& path);

// Under the collection's lock, where no save of another program can be under way: a new version
// never put in place is removed; a previous version that is not the current one becomes the
// backup (its save was interrupted once the new version stood), one that is, is removed. Every
// failure is left for the next time: tidying never stands in the way of opening. `target` is
// the file the collection's name resolves to (ResolvedCollectionPath).
void TidyLeftovers(const std::string& target);

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "storage/leftover_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "storage/collection_path.h"

namespace tally {

namespace {

// Names the working files that lie beside a collection by process id, and later finds and clears
// them. Mark and IsProcessMark are two ends of one format, so a change to one needs the same
// change in the other. RemoveOrphanedNewVersions spares the files of a process that still runs;
// TidyLeftovers asks for no process, so a save under way would lose its files to it.
std::string Mark(int attempt) {
    std::string mark = "." + std::to_string(static_cast<long>(::getpid()));
    if (attempt > 0) mark += "-" + std::to_string(attempt);
    return mark;
}

// "PID" or "PID-N".
bool IsProcessMark(const std::string& text) {
    const std::size_t dash = text.find('-');
    const std::string pid = text.substr(0, dash);
    // The "1" merely lets a mark without a suffix pass the digit test. "4711-2" is a mark; "4711-"
    // and "4711-2-3" are not.
    const std::string more = dash == std::string::npos ? "1" : text.substr(dash + 1);
    const auto digits = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
    };
    return digits(pid) && digits(more);
}

// Whether two regular files hold the same bytes: one file under two names, or a copy.
bool SameVersion(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    if (::lstat(a.c_str(), &first) != 0 || ::lstat(b.c_str(), &second) != 0) return false;
    // One file under two names needs no reading.
    if (first.st_dev == second.st_dev && first.st_ino == second.st_ino) return true;
    if (first.st_size != second.st_size) return false;
    // O_NOFOLLOW and O_NONBLOCK keep the open from going through a link or waiting on a FIFO that
    // has taken the name since the lstat.
    const int x = ::open(a.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const int y = ::open(b.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    bool same = x >= 0 && y >= 0;
    constexpr std::size_t kChunk = 1 << 16;
    const auto one = std::make_unique<char[]>(kChunk), two = std::make_unique<char[]>(kChunk);
    for (off_t at = 0; same && at < first.st_size;) {
        const ssize_t n = ::pread(x, one.get(), kChunk, at);
        const ssize_t m = ::pread(y, two.get(), kChunk, at);
        // A failed, early-ended or unequal read counts as a difference, which makes TidyLeftovers
        // keep the backup.
        same =
            n > 0 && n == m && std::memcmp(one.get(), two.get(), static_cast<std::size_t>(n)) == 0;
        at += std::max<ssize_t>(n, 0);
    }
    if (x >= 0) ::close(x);
    if (y >= 0) ::close(y);
    return same;
}

bool IsRegularOfMine(const std::string& name) {
    struct stat info {};
    // lstat judges the name itself, so a link is not taken for the file it points at.
    return ::lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

}  // namespace

std::string NewVersionName(const std::string& target, int attempt) {
    return target + Mark(attempt) + ".TMP";
}

std::string PendingBackupName(const std::string& target, int attempt) {
    return target + Mark(attempt) + ".BAK.TMP";
}

namespace {

// The leftovers beside `target`, the file a collection's name resolves to.
Leftovers FindLeftoversAt(const std::string& target) {
    Leftovers found;
    const std::string directory = DirectoryPart(target);
    const std::string base = target.substr(directory.size()) + ".";
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0) continue;
        const std::string rest = name.substr(base.size());
        const auto endsWith = [&](const std::string& tail) {
            return rest.size() > tail.size() &&
                   rest.compare(rest.size() - tail.size(), tail.size(), tail) == 0;
        };
        // The 8 and 4 are the lengths of the two tails. A pending backup ends in ".TMP" too, but
        // "4711.BAK" is no process mark, so it cannot land among the new versions.
        if (endsWith(".BAK.TMP") && IsProcessMark(rest.substr(0, rest.size() - 8))) {
            found.pendingBackups.push_back(directory + name);
        } else if (endsWith(".TMP") && IsProcessMark(rest.substr(0, rest.size() - 4))) {
            found.newVersions.push_back(directory + name);
        }
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes the outcome repeatable, as TidyLeftovers renames in
    // this order and the last rename wins.
    std::sort(found.newVersions.begin(), found.newVersions.end());
    std::sort(found.pendingBackups.begin(), found.pendingBackups.end());
    return found;
}

}  // namespace

Leftovers FindLeftovers(const std::string& path) {
    std::string target;
    try {
        target = ResolvedCollectionPath(path);
    } catch (const std::exception&) {
        return {};  // a name no save would follow has no leftovers of its own
    }
    return FindLeftoversAt(target);
}

void RemoveOrphanedNewVersions(const std::string& path) {
    for (const std::string& name : FindLeftovers(path).newVersions) {
        // NAME.PID.TMP or NAME.PID-N.TMP: the process id follows the last dot but one.
        const std::size_t dot = name.rfind('.', name.size() - 5);
        const long pid = std::strtol(name.c_str() + dot + 1, nullptr, 10);
        // To kill, 0 and negative numbers mean process groups, so they are not asked about.
        if (pid <= 0 || !IsRegularOfMine(name)) continue;
        // Signal 0 sends nothing and only tests for the process. EPERM means that it exists under
        // another user, so ESRCH alone lets the file go.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) ::unlink(name.c_str());
    }
}

void TidyLeftovers(const std::string& target) {
    try {
        const Leftovers found = FindLeftoversAt(target);
        // Only files of this user's: in a shared directory another user's file of the same
        // name is none of this program's.
        for (const std::string& name : found.newVersions)
            if (IsRegularOfMine(name)) ::unlink(name.c_str());
        for (const std::string& name : found.pendingBackups) {
            if (!IsRegularOfMine(name)) continue;
            // A backup equal to the target adds nothing to it, so it goes and the older .BAK
            // stays. One that differs takes the .BAK name, replacing what was there; a missing
            // target counts as different, so the copy is kept.
            if (SameVersion(name, target)) {
                ::unlink(name.c_str());
            } else {
                ::rename(name.c_str(), (target + ".BAK").c_str());
            }
        }
    } catch (const std::exception&) {
        // A name that cannot be resolved now is reported by the open that follows.
    }
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "storage/companion_files.h"

#include <sys/stat.h>

#include <exception>
#include <vector>

#include "storage/collection_path.h"
#include "storage/leftover_files.h"

namespace tally {

namespace {

// Tells whether a name would land on a collection or on one of the files kept beside it. A name
// that exists is matched by device and inode, which sees through links and spellings; one not
// there yet can only be matched by its base name and its directory's identity. The collection's
// links are resolved first, because the backup and lock names are built on the file they lead to.
bool SameFile(const struct stat& a, const std::string& name) {
    struct stat b {};
    return ::stat(name.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string BaseName(const std::string& path) {
    return path.substr(DirectoryPart(path).size());
}

// Whether two names stand in one directory under one base name, whatever the spelling of the
// directory ("C.BAK", "./C.BAK", "/home/me/C.BAK").
bool SameName(const std::string& a, const std::string& b) {
    if (BaseName(a) != BaseName(b)) return false;
    // A bare name has an empty directory part, and stat fails on an empty path, so "." stands for
    // it.
    const std::string da = DirectoryPart(a).empty() ? "." : DirectoryPart(a);
    const std::string db = DirectoryPart(b).empty() ? "." : DirectoryPart(b);
    struct stat x {
    }, y{};
    return ::stat(da.c_str(), &x) == 0 && ::stat(db.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

}  // namespace

std::optional<std::string> CompanionRole(const std::string& name, const std::string& collection) {
    if (name.empty()) return std::nullopt;
    std::string target = collection;
    try {
        target = ResolvedCollectionPath(collection);
    } catch (const std::exception&) {
        // a name that cannot be followed keeps nothing beside it that could be met here
    }
    const std::string backup = target + ".BAK";
    const std::string lock = target + ".LCK";
    struct stat info {};
    if (::stat(name.c_str(), &info) == 0) {
        if (SameFile(info, target)) return "the collection itself";
        if (SameFile(info, backup)) return "the collection's backup";
        if (SameFile(info, lock)) return "the collection's lock";
        const Leftovers left = FindLeftovers(collection);
        for (const auto* names : {&left.newVersions, &left.pendingBackups}) {
            for (const std::string& file : *names)
                if (SameFile(info, file)) return "a file a save of the collection is writing";
        }
        return std::nullopt;
    }
    // Reached when stat failed on the name. For a target data/C, the absent ./data/C.BAK has the
    // base name C.BAK and the same directory inode, so it counts as the backup.
    if (SameName(name, backup)) return "the collection's backup";
    if (SameName(name, lock)) return "the collection's lock";
    return std::nullopt;
}

}  // namespace tally

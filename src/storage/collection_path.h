// SPDX-License-Identifier: MIT
#pragma once
// Where a collection's name leads: the file that a symbolic link at the name points at, through
// any chain of links, so that the files kept beside a collection lie beside the file itself.
#include <string>

namespace tally {

// The name itself when it is no link (or names nothing); else the final target of its links,
// each relative one taken from the directory of the link. A link is followed only where the
// kernel would follow it for this user: in a sticky directory that anyone may write to, only a
// link of the user's own or of the directory's owner; any other is a ServiceError, as is a
// chain that loops.
std::string ResolvedCollectionPath(const std::string& path);

// The directory part of a name, ending in '/', or "" for a name in the current directory.
std::string DirectoryPart(const std::string& path);

// Whether the directory of `path` is one where other users may put names (sticky and writable
// by all, as the system's temporary directory), and who owns it.
struct SharedDirectory {
    bool shared = false;
    unsigned owner = 0;
};
SharedDirectory DirectoryOf(const std::string& path);

}  // namespace tally

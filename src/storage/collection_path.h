#pragma once
// Where a collection's name leads: the file that a symbolic link at the name points at, through
// any chain of links, so that the files kept beside a collection lie beside the file itself.
#include <string>

namespace tally {

// The name itself when it is no link (or names nothing); else the final target of its links,
// each relative one taken from the directory of the link. A chain that loops is a ServiceError.
std::string ResolvedCollectionPath(const std::string& path);

// The directory part of a name, ending in '/', or "" for a name in the current directory.
std::string DirectoryPart(const std::string& path);

}  // namespace tally

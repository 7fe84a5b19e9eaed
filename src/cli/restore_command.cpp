#include "cli/restore_command.h"

#include "storage/collection_lock.h"
#include "storage/replace_collection.h"

namespace tally {

int RunRestore(const std::string& collection, std::ostream& err) {
    const CollectionLock lock = CollectionLock::Acquire(collection);
    RestoreCollection(collection);
    err << collection << ": the previous version is back; the one it replaced is " << collection
        << ".BAK\n";
    return 0;
}

}  // namespace tally

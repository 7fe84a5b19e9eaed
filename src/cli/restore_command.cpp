#include "cli/restore_command.h"

#include "storage/collection_lock.h"
#include "storage/replace_collection.h"

namespace tally {

int RunRestore(const std::string& collection, std::ostream& err) {
    try {
        const CollectionLock lock = CollectionLock::Acquire(collection);
        RestoreCollection(collection);
    } catch (const std::exception& error) {
        err << "tallybook restore: " << error.what() << '\n';
        return 1;
    }
    err << collection << ": the previous version is back; the one it replaced is " << collection
        << ".BAK\n";
    return 0;
}

}  // namespace tally

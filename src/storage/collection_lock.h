#pragma once
#include <string>

#include "machine/service_error.h"

namespace tally {

// Another Tallybook has the collection open for writing. what() is the message to show: the
// reason, naming the holder's process id, then the collection's name.
struct CollectionBusy : ServiceError {
    CollectionBusy(const std::string& why, const std::string& name, long holderPid)
        : ServiceError(why + ": " + name), reason(why), path(name), pid(holderPid) {}
    std::string reason;
    std::string path;
    long pid;
};
// The one-writer lock of one collection, held while the object lives (a kernel lock: a killed
// holder never leaves anything that blocks the next program). Move-only.
class CollectionLock {
  public:
    // Takes the lock of the collection at `path` without waiting; throws CollectionBusy when
    // another program holds it, ServiceError when the lock cannot be made at all.
    static CollectionLock Acquire(const std::string& path);
    CollectionLock(CollectionLock&& other) noexcept;
    CollectionLock& operator=(CollectionLock&& other) noexcept;
    ~CollectionLock();

  private:
    explicit CollectionLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace tally

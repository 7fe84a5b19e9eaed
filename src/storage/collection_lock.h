// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <vector>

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
// holder never leaves anything that blocks the next program). Every name of one file meets the
// same lock: its links and spellings through the lock file beside the file they lead to, its
// hard links through a lock on the file itself. Move-only.
class CollectionLock {
  public:
    // Takes the lock of the collection at `path` without waiting; throws CollectionBusy when
    // another program holds it, ServiceError when the lock cannot be made at all. Once it is
    // held, what an interrupted save left beside the collection is tidied (TidyLeftovers). A
    // name whose last part is longer than kLongestCollectionName is refused ("Bad file name").
    static CollectionLock Acquire(const std::string& path);
    // After a new version was put in place under the lock: its file is held as well, so that
    // the names it is given later meet the lock too.
    void Follow(const std::string& path);
    CollectionLock(CollectionLock&& other) noexcept;
    CollectionLock& operator=(CollectionLock&& other) noexcept;
    ~CollectionLock();

  private:
    CollectionLock() = default;
    void Release();
    int fd_ = -1;
    // The lock file, removed when the lock is let go; empty where it is another user's or the
    // lock is on the collection's own file.
    std::string lockName_;
    // The collection's file (and the one before the last save, which is its backup now).
    std::vector<int> files_;
};

}  // namespace tally

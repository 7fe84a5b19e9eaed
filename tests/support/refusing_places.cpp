// SPDX-License-Identifier: MIT
#include "support/refusing_places.h"

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>

namespace tally::test {

namespace {

// Makes the kernel refuse writes for as long as an object lives, and undoes that in its
// destructor. A Tmpfs mounts after the process has moved, once, into its own mount namespace, and
// unmounts if its mount succeeded.
bool OwnMountNamespace() {
    static const bool ready = [] {
        return ::unshare(CLONE_NEWNS) == 0 &&
               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return ready;
}

}  // namespace

Tmpfs::Tmpfs(const std::filesystem::path& where, const std::string& options)
    : where_(std::filesystem::absolute(where)) {
    std::filesystem::create_directory(where_);
    mounted_ =
        OwnMountNamespace() && ::mount("tmpfs", where_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

Tmpfs::~Tmpfs() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
}

bool Tmpfs::MakeReadOnly() {
    return ::mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // Ignored before the limit drops, because the default action of SIGXFSZ ends the process
    // before a write could return EFBIG.
    previous_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_);
}

}  // namespace tally::test

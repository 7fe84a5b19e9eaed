// SPDX-License-Identifier: MIT
#pragma once
// Places that refuse writes: a small tmpfs that fills up or turns read-only, and a file size
// limit. Mounts made here live in a mount namespace of this test process alone: none shows
// anywhere else, and none outlives the process, however it ends.
#include <sys/resource.h>

#include <filesystem>
#include <string>

namespace tally::test {

// Where the process may not mount (no CAP_SYS_ADMIN), a test skips with this.
inline constexpr const char* kNoMount = "mounting a tmpfs is not permitted here";

class Tmpfs {
  public:
    // Mounts a tmpfs with the options at the directory, which it creates; mounted() says whether
    // it could.
    Tmpfs(const std::filesystem::path& where, const std::string& options);
    ~Tmpfs();
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;
    bool mounted() const { return mounted_; }
    bool MakeReadOnly();

  private:
    std::filesystem::path where_;
    bool mounted_ = false;
};

// A write beyond the limit fails with EFBIG ("File too large"), for root as for anyone, once
// SIGXFSZ no longer ends the process.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

}  // namespace tally::test

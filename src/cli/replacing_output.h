// SPDX-License-Identifier: MIT
#pragma once
// A file written anew as a whole: the text goes into a new file beside it, which takes the
// file's place in one rename only once all of it is written and durable, so that a full disk or
// an I/O error leaves the last good version whole and no partial one.
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace tally {

class ReplacingOutput {
  public:
    // Refuses (ServiceError) a name that leads to anything but a regular file or nothing: a
    // FIFO or a device is never opened, and another user's link in a shared directory is never
    // followed. The new file has the old one's mode from its creation.
    explicit ReplacingOutput(const std::string& path);
    ReplacingOutput(const ReplacingOutput&) = delete;
    ReplacingOutput& operator=(const ReplacingOutput&) = delete;
    // Removes the new file unless it was put in place.
    ~ReplacingOutput();

    std::ostream& stream() { return stream_; }
    // The new file's name, for a writer that opens it by name (the printer); what it writes
    // there is put in place by Commit as the stream's text is.
    const std::string& newFileName() const { return temp_; }
    // Puts the new file in place; a ServiceError (the old version left) when any of it failed.
    void Commit();

  private:
    class Buffer : public std::streambuf {
      public:
        explicit Buffer(int fd);
        bool failed() const { return failed_; }
        int error() const { return error_; }

      protected:
        int_type overflow(int_type c) override;
        int sync() override;

      private:
        bool Drain();
        int fd_;
        bool failed_ = false;
        int error_ = 0;
        char bytes_[1 << 16];
    };
    std::string path_;
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    bool placed_ = false;
    std::unique_ptr<Buffer> buffer_;
    std::ostream stream_{nullptr};
};

}  // namespace tally

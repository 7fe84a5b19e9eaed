// SPDX-License-Identifier: MIT
#include "cli/replacing_output.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "machine/files.h"
#include "machine/service_error.h"
#include "storage/collection_path.h"
#include "storage/leftover_files.h"

namespace tally {

// Gathers text in a buffer and writes it to a temporary file, which is renamed over the target at
// the end. The constructor resolves the target and creates the temporary file; text put into the
// stream reaches it through Drain, when the buffer fills or is flushed. A write error is kept in
// the buffer until Commit turns it into a ServiceError. Commit flushes, syncs, closes and renames,
// in that order, and works once, since it gives up the descriptor.
ReplacingOutput::Buffer::Buffer(int fd) : fd_(fd) {
    setp(bytes_, bytes_ + sizeof bytes_);
}

bool ReplacingOutput::Buffer::Drain() {
    const char* at = pbase();
    while (!failed_ && at < pptr()) {
        const ssize_t n = ::write(fd_, at, static_cast<std::size_t>(pptr() - at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            failed_ = true;
            error_ = errno;
            break;
        }
        at += n;
    }
    // Emptied after a failure too: the unwritten text is dropped, and failed_ stays set, so later
    // calls write nothing more.
    setp(bytes_, bytes_ + sizeof bytes_);
    return !failed_;
}

ReplacingOutput::Buffer::int_type ReplacingOutput::Buffer::overflow(int_type c) {
    // A successful Drain leaves the buffer empty, so there is room for `c`.
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int ReplacingOutput::Buffer::sync() {
    return Drain() ? 0 : -1;
}

ReplacingOutput::ReplacingOutput(const std::string& path) : path_(path) {
    target_ = ResolvedCollectionPath(path);
    RemoveOrphanedNewVersions(path);
    struct stat old {};
    const bool hadOld = ::lstat(target_.c_str(), &old) == 0;
    if (!hadOld && errno != ENOENT) throw ServiceError(FileErrorMessage(errno, path));
    if (hadOld && !S_ISREG(old.st_mode)) throw ServiceError(NotRegularMessage(path));
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = NewVersionName(target_, attempt);
        try {
            fd_ = OpenRegularFile(temp_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                                  hadOld ? old.st_mode & 0777 : 0666, path);
        } catch (const OpenFailed& failed) {
            // A name already taken leaves fd_ at -1, and the loop tries the next one.
            if (failed.error != EEXIST) throw ServiceError(FileErrorMessage(failed.error, path));
        } catch (...) {
            ::unlink(temp_.c_str());  // made by this open (O_EXCL), but not usable
            throw;
        }
    }
    if (fd_ < 0) throw ServiceError(FileErrorMessage(EEXIST, path));
    // The set-id bits, which the creation leaves out.
    if (hadOld && ::fchmod(fd_, old.st_mode & 07777) != 0) {
        // Saved before close and unlink can change errno. The destructor does not run when a
        // constructor throws, so both are undone by hand here.
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        ::unlink(temp_.c_str());
        throw ServiceError(FileErrorMessage(error, path));
    }
    buffer_ = std::make_unique<Buffer>(fd_);
    stream_.rdbuf(buffer_.get());
}

ReplacingOutput::~ReplacingOutput() {
    stream_.rdbuf(nullptr);
    if (fd_ >= 0) ::close(fd_);
    if (!placed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void ReplacingOutput::Commit() {
    stream_.flush();
    if (buffer_->failed()) throw ServiceError(FileErrorMessage(buffer_->error(), path_));
    if (!stream_) throw ServiceError(FileErrorMessage(EIO, path_));
    if (::fsync(fd_) != 0) throw ServiceError(FileErrorMessage(errno, path_));
    const int fd = fd_;
    // Cleared before the close is checked, so that the destructor does not close the same number
    // again.
    fd_ = -1;
    if (::close(fd) != 0) throw ServiceError(FileErrorMessage(errno, path_));
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        throw ServiceError(FileErrorMessage(errno, path_));
    placed_ = true;
}

}  // namespace tally

#include "cli/import_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

#include "cli/exchange_reader.h"
#include "cli/progress_line.h"
#include "machine/files.h"
#include "machine/service_error.h"
#include "storage/collection_lock.h"
#include "storage/replace_collection.h"

namespace tally {

namespace {

// Thrown from inside the replace to leave the collection as it was.
struct ImportRefused {};

[[noreturn]] void FailOn(const std::string& name) {
    throw ServiceError(FileErrorMessage(errno, name));
}

void WriteAt(int fd, const std::uint8_t* bytes, std::size_t size, off_t offset,
             const std::string& name) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailOn(name);
        done += static_cast<std::size_t>(n);
    }
}

void ReadAt(int fd, std::uint8_t* bytes, std::size_t size, off_t offset, const std::string& name) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailOn(name);
        if (n == 0) throw ServiceError(FileErrorMessage(EIO, name));
        done += static_cast<std::size_t>(n);
    }
}

// An update changes the columns its file has: "record,price" sets prices and keeps the rest.
// The kept bytes are copied as they are, so a field nobody named is never re-encoded.
RecordBytes KeepColumnsNotGiven(const ImportRow& row, const RecordBytes& kept,
                                const RecordBytes& updated) {
    RecordBytes merged = updated;
    const auto keep = [&](int column, int offset, int width) {
        if (row.given[static_cast<std::size_t>(column)]) return;
        std::copy_n(kept.begin() + offset, width, merged.begin() + offset);
    };
    for (int f = 0; f < kTextFieldCount; ++f)
        keep(kFirstTextColumn + f, kTextOffsets[f], kTextWidths[f]);
    keep(kInventoryColumn, kInventoryOffset, 2);
    keep(kPriceColumn, kPriceOffset, 4);
    return merged;
}

// Records appended to the new file through a buffer, a block at a time.
class Appender {
  public:
    Appender(int fd, std::int64_t count, const std::string& name)
        : fd_(fd), count_(count), name_(name) {}
    void Add(const RecordBytes& bytes) {
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
        if (buffer_.size() >= 1024 * kRecordLength) Flush();
    }
    void Flush() {
        WriteAt(fd_, buffer_.data(), buffer_.size(), static_cast<off_t>(count_) * kRecordLength,
                name_);
        count_ += static_cast<std::int64_t>(buffer_.size() / kRecordLength);
        buffer_.clear();
    }
    std::int64_t count() const {
        return count_ + static_cast<std::int64_t>(buffer_.size() / kRecordLength);
    }

  private:
    int fd_;
    std::int64_t count_;
    const std::string& name_;
    std::vector<std::uint8_t> buffer_;
};

// Copies the whole records of the collection into the new file; the count copied.
std::int64_t CopyRecords(const std::string& collection, int fd) {
    const int in = ::open(collection.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) FailOn(collection);
    struct stat info {};
    if (::fstat(in, &info) != 0) {
        ::close(in);
        FailOn(collection);
    }
    const std::int64_t count = info.st_size / kRecordLength;
    const off_t total = static_cast<off_t>(count) * kRecordLength;
    off_t done = 0;
    // In the kernel where it can (no copy through this process, a clone where the file system
    // shares blocks), else through a buffer.
    while (done < total) {
        loff_t from = done, to = done;
        const ssize_t n =
            ::copy_file_range(in, &from, fd, &to, static_cast<std::size_t>(total - done), 0);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    std::vector<std::uint8_t> block(1024 * kRecordLength);
    while (done < total) {
        const std::size_t want = static_cast<std::size_t>(
            std::min<off_t>(total - done, static_cast<off_t>(block.size())));
        const ssize_t n = ::pread(in, block.data(), want, done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n == 0 ? EIO : errno;
            ::close(in);
            throw ServiceError(FileErrorMessage(error, collection));
        }
        WriteAt(fd, block.data(), static_cast<std::size_t>(n), done, collection);
        done += n;
    }
    ::close(in);
    return count;
}

struct Tally {
    std::int64_t replaced = 0;
    std::int64_t added = 0;
    std::int64_t total = 0;
};

void ImportInto(int fd, const ImportOptions& options, std::istream& in, ExchangeFormat format,
                ImportProblems& problems, Tally& tally) {
    const std::string& fileName = options.file;
    const std::int64_t existing =
        options.mode == ImportMode::Replace ? 0 : CopyRecords(options.collection, fd);
    Appender appender(fd, existing, options.collection);
    // Which records an update has given, so that one given twice is refused.
    std::vector<bool> given(options.mode == ImportMode::Update ? static_cast<std::size_t>(existing)
                                                               : 0);
    // The share of the input read, where its size is known; the rows read otherwise.
    struct stat info {};
    const bool sized =
        options.file != "-" && ::stat(options.file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    ProgressLine progress("tallybook import", sized ? static_cast<std::uint64_t>(info.st_size) : 0,
                          sized ? "bytes read" : "rows read");
    std::uint64_t rows = 0;
    ReadExchange(in, format, problems, [&](const ImportRow& row) {
        if (++rows % 4096 == 0) {
            if (!sized) {
                progress.Update(rows);
            } else if (const std::streamoff at = in.tellg(); at >= 0) {
                progress.Update(static_cast<std::uint64_t>(at));
            }
        }
        if (problems.count() > 0) return;  // the file is thrown away: only look for problems
        const RecordBytes bytes = EncodeRecord(row.record);
        if (options.mode != ImportMode::Update || row.recordNo == 0) {
            appender.Add(bytes);
            ++tally.added;
            return;
        }
        if (row.recordNo > existing) {
            problems.Add(
                row.line, "record",
                std::to_string(row.recordNo) + " is outside 1.." + std::to_string(existing));
            return;
        }
        const auto index = static_cast<std::size_t>(row.recordNo - 1);
        if (given[index]) {
            problems.Add(row.line, "record",
                         std::to_string(row.recordNo) + " is given more than once");
            return;
        }
        given[index] = true;
        RecordBytes kept{};
        ReadAt(fd, kept.data(), kept.size(), static_cast<off_t>(index) * kRecordLength,
               options.collection);
        const RecordBytes merged = KeepColumnsNotGiven(row, kept, bytes);
        WriteAt(fd, merged.data(), merged.size(), static_cast<off_t>(index) * kRecordLength,
                options.collection);
        ++tally.replaced;
    });
    progress.Done();
    // A read that failed part way is not the end of the rows.
    if (in.bad()) throw ServiceError(FileErrorMessage(EIO, fileName));
    if (problems.count() > 0) throw ImportRefused{};
    appender.Flush();
    tally.total = appender.count();
}

}  // namespace

int RunImport(const ImportOptions& options, std::ostream& err) {
    const std::string fileName = options.file == "-" ? "(stdin)" : options.file;
    const ExchangeFormat format = options.format.value_or(FormatOfFileName(options.file));
    std::ifstream file;
    if (options.file != "-") {
        struct stat info {};
        if (::stat(options.file.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            err << "tallybook import: " << FileErrorMessage(EISDIR, options.file) << '\n';
            return 1;
        }
        file.open(options.file, std::ios::binary);
        if (!file) {
            err << "tallybook import: " << FileErrorMessage(errno, options.file) << '\n';
            return 1;
        }
    }
    std::istream& in = options.file == "-" ? std::cin : file;
    ImportProblems problems(fileName);
    Tally tally;
    bool created = false;
    try {
        const CollectionLock lock = CollectionLock::Acquire(options.collection);
        // A new collection starts as an empty file, so that the replace has a version to
        // replace; a refused import removes it again.
        // (O_EXCL: anything at the name, a link included, is a collection already there.)
        const int fresh =
            ::open(options.collection.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fresh >= 0) {
            ::close(fresh);
            created = true;
        } else if (errno != EEXIST) {
            FailOn(options.collection);
        }
        try {
            ReplaceCollection(options.collection, [&](int fd) {
                ImportInto(fd, options, in, format, problems, tally);
            });
        } catch (...) {
            if (created) ::unlink(options.collection.c_str());
            throw;
        }
    } catch (const ImportRefused&) {
        problems.Report(err);
        err << "tallybook import: nothing imported; " << options.collection << " is unchanged\n";
        return 1;
    } catch (const std::exception& error) {
        err << "tallybook import: " << error.what() << '\n';
        return 1;
    }
    err << options.collection << ": " << tally.added << " added, " << tally.replaced
        << " replaced, " << tally.total << (tally.total == 1 ? " record\n" : " records\n");
    return 0;
}

}  // namespace tally

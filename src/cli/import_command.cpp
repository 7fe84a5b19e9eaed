// SPDX-License-Identifier: MIT
#include "cli/import_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "cli/progress_line.h"
#include "exchange/exchange_reader.h"
#include "machine/files.h"
#include "machine/service_error.h"
#include "machine/visible_text.h"
#include "storage/collection_lock.h"
#include "storage/collection_shape.h"
#include "storage/replace_collection.h"

namespace tally {

namespace {

// Thrown from inside the replace to leave the collection as it was.
struct ImportRefused {};

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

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

// What the collection held before: its whole records, copied into the new file, and the bytes
// of a partial record after them, which go after the new records so that nothing is dropped.
struct Existing {
    std::int64_t count = 0;
    std::vector<std::uint8_t> partial;
};

Existing CopyRecords(int in, const std::string& collection, int fd) {
    Existing existing;
    struct stat info {};
    if (::fstat(in, &info) != 0) FailOn(collection);
    existing.count = info.st_size / kRecordLength;
    const off_t total = static_cast<off_t>(existing.count) * kRecordLength;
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
    const auto readAt = [&](std::uint8_t* into, std::size_t want, off_t at) {
        for (;;) {
            const ssize_t n = ::pread(in, into, want, at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw ServiceError(FileErrorMessage(n == 0 ? EIO : errno, collection));
            return static_cast<std::size_t>(n);
        }
    };
    while (done < total) {
        const std::size_t want = static_cast<std::size_t>(
            std::min<off_t>(total - done, static_cast<off_t>(block.size())));
        const std::size_t n = readAt(block.data(), want, done);
        WriteAt(fd, block.data(), n, done, collection);
        done += static_cast<off_t>(n);
    }
    existing.partial.resize(static_cast<std::size_t>(info.st_size - total));
    for (std::size_t got = 0; got < existing.partial.size();)
        got += readAt(existing.partial.data() + got, existing.partial.size() - got,
                      total + static_cast<off_t>(got));
    return existing;
}

struct Tally {
    std::int64_t partialKept = 0;
    std::int64_t replaced = 0;
    std::int64_t added = 0;
    std::int64_t total = 0;
};

// `inputSize`: the size of the file read, where it is a regular file (for the progress line).
void ImportInto(int fd, int current, const ImportOptions& options, std::istream& in,
                std::optional<std::uint64_t> inputSize, ExchangeFormat format,
                ImportProblems& problems, Tally& tally) {
    const std::string& fileName = options.file;
    const Existing before = options.mode == ImportMode::Replace || current < 0
                                ? Existing{}
                                : CopyRecords(current, options.collection, fd);
    const std::int64_t existing = before.count;
    tally.partialKept = static_cast<std::int64_t>(before.partial.size());
    Appender appender(fd, existing, options.collection);
    // Which records an update has given, so that one given twice is refused.
    std::vector<bool> given(options.mode == ImportMode::Update ? static_cast<std::size_t>(existing)
                                                               : 0);
    // The share of the input read, where its size is known; the rows read otherwise.
    const bool sized = inputSize.has_value();
    ProgressLine progress("tallybook import", inputSize.value_or(0),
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
        if (row.recordNo != 0 && !options.modeGiven && existing > 0) {
            // An export edited and read back would double the collection.
            problems.Add(row.line, "record",
                         "the rows carry record numbers and no mode is given: --update changes "
                         "the records they number, --append adds every row as a new record");
            return;
        }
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
    WriteAt(fd, before.partial.data(), before.partial.size(),
            static_cast<off_t>(tally.total) * kRecordLength, options.collection);
}

}  // namespace

int RunImport(const ImportOptions& options, std::ostream& err) {
    const std::string fileName = options.file == "-" ? "(stdin)" : options.file;
    const ExchangeFormat format = options.format.value_or(FormatOfFileName(options.file));
    std::ifstream file;
    std::optional<std::uint64_t> inputSize;
    if (options.file != "-") {
        struct stat info {};
        const bool known = ::stat(options.file.c_str(), &info) == 0;
        if (known && S_ISDIR(info.st_mode)) {
            err << "tallybook import: " << FileErrorMessage(EISDIR, options.file) << '\n';
            return 1;
        }
        file.open(options.file, std::ios::binary);
        if (!file) {
            err << "tallybook import: " << FileErrorMessage(errno, options.file) << '\n';
            return 1;
        }
        if (known && S_ISREG(info.st_mode)) inputSize = static_cast<std::uint64_t>(info.st_size);
    }
    std::istream& in = options.file == "-" ? std::cin : file;
    ImportProblems problems(fileName);
    Tally tally;
    try {
        const CollectionLock lock = CollectionLock::Acquire(options.collection);
        // The version the new one is made from, read under the lock; none for a new collection,
        // which comes into being whole or not at all.
        int current = -1;
        try {
            current = OpenRegularFile(options.collection, O_RDONLY, 0, options.collection);
        } catch (const OpenFailed& failed) {
            if (failed.error != ENOENT) throw;
        }
        const Descriptor kept{current};
        if (current >= 0 && !options.force) {
            if (const std::optional<std::string> why = NotACollection(current)) {
                err << "tallybook import: " << VisibleText(options.collection)
                    << " does not look like a collection: " << *why
                    << "; nothing imported. `tallybook check " << VisibleText(options.collection)
                    << "` shows what it holds; --force imports into it all the same\n";
                return 1;
            }
        }
        ReplaceCollection(options.collection, [&](int fd) {
            ImportInto(fd, current, options, in, inputSize, format, problems, tally);
        });
    } catch (const ImportRefused&) {
        problems.Report(err);
        err << "tallybook import: nothing imported; " << VisibleText(options.collection)
            << " is unchanged\n";
        return 1;
    } catch (const BackupPlaceTaken& taken) {
        err << "tallybook import: " << VisibleText(taken.explanation) << '\n';
        return 1;
    } catch (const std::exception& error) {
        err << "tallybook import: " << VisibleText(error.what()) << '\n';
        return 1;
    }
    if (tally.partialKept > 0) {
        err << VisibleText(options.collection) << ": the " << tally.partialKept
            << " bytes of a partial record are kept after the last record\n";
    }
    err << VisibleText(options.collection) << ": " << tally.added << " added, " << tally.replaced
        << " replaced, " << tally.total << (tally.total == 1 ? " record\n" : " records\n");
    return 0;
}

}  // namespace tally

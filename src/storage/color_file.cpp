// SPDX-License-Identifier: MIT
#include "storage/color_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "machine/service_error.h"
#include "storage/collection_file.h"
#include "storage/color_schemes.h"

namespace tally {

std::array<std::uint8_t, kColorRecordLength> EncodeColors(const ColorScheme& c) {
    std::array<std::uint8_t, kColorRecordLength> bytes{};
    const std::int16_t values[4] = {c.normalFg, c.normalBg, c.highlightFg, c.highlightBg};
    for (int i = 0; i < 4; ++i) {
        auto v = static_cast<std::uint16_t>(values[i]);
        bytes[static_cast<std::size_t>(2 * i)] = static_cast<std::uint8_t>(v & 0xFF);
        bytes[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::uint8_t>(v >> 8);
    }
    return bytes;
}

ColorScheme DecodeColors(const std::array<std::uint8_t, kColorRecordLength>& bytes) {
    auto value = [&](int i) {
        return static_cast<std::int16_t>(bytes[static_cast<std::size_t>(2 * i)] |
                                         (bytes[static_cast<std::size_t>(2 * i + 1)] << 8));
    };
    return ColorScheme{value(0), value(1), value(2), value(3)};
}

void PutColors(Storage& s, const ColorScheme& colors) {
    auto bytes = EncodeColors(colors);
    FileTable& files = s.machine.files;
    files.OpenRandom(kColorFileName, kColorFile, kColorRecordLength);
    try {
        files.PutRecord(kColorFile, 1, bytes.data());
    } catch (...) {
        files.CloseFile(kColorFile);
        throw;
    }
    files.CloseFile(kColorFile);
}

namespace {

// The default scheme written where there was none yet. At start-up a place that takes no file
// only means the scheme is not kept; Change Colors says so when it writes.
ColorScheme KeepDefaultScheme(Storage& s) {
    try {
        PutColors(s, kDefaultScheme);
    } catch (const ServiceError&) {
    }
    return kDefaultScheme;
}

}  // namespace

// Read without asking to write, and without waiting: a colour file that is read-only, or no
// plain file at all (a directory, a FIFO, a device), never stops the start-up.
ColorScheme LoadColors(Storage& s) {
    ColorScheme colors = kDefaultScheme;
    const int fd = ::open(kColorFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) colors = KeepDefaultScheme(s);
        return colors;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if (info.st_size == 0) {
            ::close(fd);
            return KeepDefaultScheme(s);
        }
        // A short file reads as zeros past its end.
        std::array<std::uint8_t, kColorRecordLength> bytes{};
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n =
                ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got > 0) colors = DecodeColors(bytes);
    }
    ::close(fd);
    return colors;
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "cli/progress_line.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace tally {

namespace {
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// A descriptor that is not a terminal is stored as -1, which turns Update into a no-op and leaves
// the clock unread. Members are initialized in the order the class declares them, so fd_ and now_
// must be declared before next_.
ProgressLine::ProgressLine(std::string what, std::uint64_t total, std::string unit, int fd,
                           std::function<double()> now)
    : what_(std::move(what)),
      total_(total),
      unit_(std::move(unit)),
      fd_(::isatty(fd) ? fd : -1),
      now_(now ? std::move(now) : SteadySeconds),
      next_(fd_ >= 0 ? now_() + kShowAfterSeconds : 0) {}

ProgressLine::~ProgressLine() {
    Done();
}

void ProgressLine::Update(std::uint64_t done) {
    if (fd_ < 0) return;
    const double now = now_();
    if (now < next_) return;
    next_ = now + kDrawEverySeconds;
    std::string line = "\r" + what_ + ": ";
    if (total_ > 0) {
        // A count past the total is capped, so the line never shows more than 100%. Multiplying
        // first keeps the integer division useful: 512 of 2048 gives 51200 / 2048 = 25.
        const std::uint64_t part = done < total_ ? done : total_;
        line += std::to_string(part * 100 / total_) + "% (" + std::to_string(part) + " of " +
                std::to_string(total_) + " " + unit_ + ")";
    } else {
        line += std::to_string(done) + " " + unit_;
    }
    // The escape sequence erases to the end of the line, so a shorter text leaves no tail of a
    // longer one.
    Write(line + "\x1b[K");
    drawn_ = true;
}

void ProgressLine::Done() {
    // Clearing drawn_ makes a second call, such as the destructor's, write nothing.
    if (!drawn_) return;
    drawn_ = false;
    Write("\r\x1b[K");
}

void ProgressLine::Write(const std::string& text) {
    // A line that cannot be shown is not worth failing the command for.
    std::size_t at = 0;
    while (at < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        at += static_cast<std::size_t>(n);
    }
}

}  // namespace tally

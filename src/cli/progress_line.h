// SPDX-License-Identifier: MIT
#pragma once
// A line on the standard error that shows how far a long command has got. It is drawn only
// when the standard error is a terminal and the work has lasted half a second, so a pipe, a
// file or a short command gets nothing; it is wiped when the work ends.
#include <cstdint>
#include <functional>
#include <string>

namespace tally {

class ProgressLine {
  public:
    static constexpr double kShowAfterSeconds = 0.5;
    static constexpr double kDrawEverySeconds = 0.1;

    // `what` begins the line ("tallybook export"); `total` is the whole of the work in `unit`s
    // ("records"), 0 when it is not known beforehand. `fd` is where it goes (the standard error);
    // `now` the clock, in seconds.
    ProgressLine(std::string what, std::uint64_t total, std::string unit, int fd = 2,
                 std::function<double()> now = {});
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Where the work stands; costs a clock read when the line is on.
    void Update(std::uint64_t done);
    // Wipes the line, when one was drawn, so that what comes next starts on a clean line.
    void Done();

  private:
    void Write(const std::string& text);

    std::string what_;
    std::uint64_t total_;
    std::string unit_;
    int fd_;  // -1 when it is not a terminal
    std::function<double()> now_;
    double next_;
    bool drawn_ = false;
};

}  // namespace tally

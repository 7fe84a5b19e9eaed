// SPDX-License-Identifier: MIT
#pragma once
// The system clock behind an interface, so that tests can move time on at will.
#include <string>

namespace tally {

struct LocalTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    // The local time of day and date.
    virtual LocalTime Now() = 0;
    // Seconds on a clock that never goes back, for intervals and timeouts.
    virtual double Seconds() = 0;
};

class SystemClock : public Clock {
  public:
    LocalTime Now() override;
    double Seconds() override;
};

// "hh:mm:ss", 24-hour.
std::string TimeText(const LocalTime& t);
// "mm-dd-yyyy".
std::string DateText(const LocalTime& t);

}  // namespace tally

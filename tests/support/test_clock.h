// SPDX-License-Identifier: MIT
#pragma once
// A clock that stands still until a test moves it.
#include <ctime>

#include "machine/clock.h"

namespace tally::test {

class TestClock : public Clock {
  public:
    TestClock() { Set(2026, 12, 22, 9, 30, 0); }
    void Set(int year, int month, int day, int hour, int minute, int second) {
        std::tm parts{};
        parts.tm_year = year - 1900;
        parts.tm_mon = month - 1;
        parts.tm_mday = day;
        parts.tm_hour = hour;
        parts.tm_min = minute;
        parts.tm_sec = second;
        epoch_ = static_cast<double>(timegm(&parts));
    }
    void Advance(double seconds) {
        epoch_ += seconds;
        monotonic_ += seconds;
    }
    LocalTime Now() override {
        std::time_t t = static_cast<std::time_t>(epoch_);
        std::tm parts{};
        gmtime_r(&t, &parts);
        return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                         parts.tm_hour,        parts.tm_min,     parts.tm_sec};
    }
    // Time that passes with the work itself: every read of Seconds() moves the clock on by
    // that much, as a long operation that reads it now and then would find.
    void TickEveryRead(double seconds) { tick_ = seconds; }
    double Seconds() override {
        const double now = monotonic_;
        if (tick_ > 0) Advance(tick_);
        return now;
    }

    // Where the clock stands, without moving it on.
    double Peek() const { return monotonic_; }

  private:
    double epoch_ = 0;
    double monotonic_ = 1000;
    double tick_ = 0;
};

}  // namespace tally::test

// SPDX-License-Identifier: MIT
#include "machine/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace tally {

// Reads the wall clock for dates and times of day and a steady clock for intervals, and formats
// the former as fixed-width text.
LocalTime SystemClock::Now() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                     parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

double SystemClock::Seconds() {
    using namespace std::chrono;
    // The steady clock's starting point is arbitrary, so only the difference between two readings
    // means anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string TimeText(const LocalTime& t) {
    char buffer[16];
    // The remainders hold non-negative fields to two digits, so the text fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.hour % 100, t.minute % 100,
                  t.second % 100);
    return buffer;
}

std::string DateText(const LocalTime& t) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", t.month % 100, t.day % 100,
                  t.year % 10000);
    return buffer;
}

}  // namespace tally

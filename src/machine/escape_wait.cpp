// SPDX-License-Identifier: MIT
#include "machine/escape_wait.h"

#include <string_view>

namespace tally {

// Parses the delay by hand so that signs, spaces and trailing letters all fall back to the
// default, while "0" is accepted as no wait.
std::chrono::milliseconds EscapeWait(const char* escdelay) {
    if (escdelay == nullptr) return kDefaultEscapeWait;
    const std::string_view text = escdelay;
    // Five digits are enough for 60000 and keep the sum from overflowing.
    if (text.empty() || text.size() > 5) return kDefaultEscapeWait;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return kDefaultEscapeWait;
        value = value * 10 + (c - '0');
    }
    if (value > 60000) return kDefaultEscapeWait;
    return std::chrono::milliseconds(value);
}

}  // namespace tally

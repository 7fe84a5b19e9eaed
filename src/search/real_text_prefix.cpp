// SPDX-License-Identifier: MIT
#include "search/real_text_prefix.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "machine/numbers_and_text.h"
#include "search/case_fold.h"

namespace tally {

namespace {

constexpr std::uint32_t kLowestMantissa = 1000000;
constexpr std::uint32_t kHighestMantissa = 9999999;
constexpr std::uint32_t kLargestFinite = 0x7F7FFFFF;
constexpr int kLowestExponent = -45;
constexpr int kHighestExponent = 38;
// Decades whose values take fixed or exponent form by their count of digits.
constexpr int kMixedLowest = -7;
constexpr int kMixedHighest = -2;
// Stands for the "E" of an exponent form: it sorts below every other character of a form, so that
// within one decade the forms sort as their seven-digit mantissas do ("1.9E+07" before
// "1.95E+07").
constexpr char kExponentMark = '\x01';

// A positive value as the display rule rounds it: seven significant digits m (1000000 to
// 9999999) times ten to the power e - 6.
struct Decimal {
    int e;
    std::uint32_t m;
    auto operator<=>(const Decimal&) const = default;
};

// The rounding RealText does.
Decimal Decompose(std::uint32_t bits) {
    const double magnitude = static_cast<double>(std::bit_cast<float>(bits));
    char buffer[32];
    auto written = std::to_chars(buffer, buffer + sizeof buffer - 1, magnitude,
                                 std::chars_format::scientific, 6);
    *written.ptr = '\0';
    std::uint32_t m = static_cast<std::uint32_t>(buffer[0] - '0');
    for (int i = 2; i < 8; ++i) m = m * 10 + static_cast<std::uint32_t>(buffer[i] - '0');
    return {std::atoi(buffer + 9), m};
}

bool Exponential(int e) {
    return e >= 7 || e <= -8;
}

// The display form of m at decade e without its sign, the "E" written as kExponentMark; for the
// decades where one form holds throughout.
std::size_t FormOf(int e, std::uint32_t m, char* out) {
    char d[7];
    for (int i = 6; i >= 0; --i) {
        d[i] = static_cast<char>('0' + m % 10);
        m /= 10;
    }
    int digits = 7;
    while (digits > 1 && d[digits - 1] == '0') --digits;
    std::size_t n = 0;
    if (Exponential(e)) {
        out[n++] = d[0];
        if (digits > 1) {
            out[n++] = '.';
            for (int i = 1; i < digits; ++i) out[n++] = d[i];
        }
        const int size = e < 0 ? -e : e;
        out[n++] = kExponentMark;
        out[n++] = e < 0 ? '-' : '+';
        out[n++] = static_cast<char>('0' + size / 10);
        out[n++] = static_cast<char>('0' + size % 10);
    } else if (e >= 0) {
        for (int i = 0; i <= e; ++i) out[n++] = d[i];
        if (digits > e + 1) {
            out[n++] = '.';
            for (int i = e + 1; i < digits; ++i) out[n++] = d[i];
        }
    } else {
        out[n++] = '.';
        for (int i = 0; i < digits; ++i) out[n++] = d[i];
    }
    return n;
}

// Order of the form of (e, m) against the body: its first body.size() characters when `whole` is
// false, all of it when true. Non-decreasing in m.
int CompareForm(int e, std::uint32_t m, const std::string& body, bool whole) {
    char form[16];
    const std::size_t n = FormOf(e, m, form);
    const std::string_view shown(form, whole ? n : std::min(n, body.size()));
    const int order = shown.compare(body);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// The first mantissa of decade e whose form compares above `below` (-1: at or above the body,
// 0: above it); kHighestMantissa + 1 when none does.
std::uint32_t FirstMantissaAbove(int e, const std::string& body, bool whole, int below) {
    std::uint32_t low = kLowestMantissa, high = kHighestMantissa + 1;
    while (low < high) {
        const std::uint32_t mid = low + (high - low) / 2;
        if (CompareForm(e, mid, body, whole) > below) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return low;
}

// A float near m * 10^(e - 6), as magnitude bits within the finite positive values.
std::uint32_t Guess(int e, std::uint32_t m) {
    char text[32];
    std::snprintf(text, sizeof text, "%ue%d", m, e - 6);  // no point: the locale cannot matter
    const float value = std::strtof(text, nullptr);
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    return std::clamp<std::uint32_t>(bits, 1, kLargestFinite);
}

// The smallest magnitude that rounds to (e, m) or above; kLargestFinite + 1 when none does.
std::uint32_t FirstAtLeast(Decimal d) {
    std::uint32_t g = Guess(d.e, d.m);
    if (Decompose(g) >= d) {
        while (g > 1 && Decompose(g - 1) >= d) --g;
        return g;
    }
    while (g < kLargestFinite && Decompose(g) < d) ++g;
    return Decompose(g) >= d ? g : kLargestFinite + 1;
}

// The largest magnitude that rounds to (e, m) or below; 0 when none does.
std::uint32_t LastAtMost(Decimal d) {
    std::uint32_t g = Guess(d.e, d.m);
    if (Decompose(g) <= d) {
        while (g < kLargestFinite && Decompose(g + 1) <= d) ++g;
        return g;
    }
    while (g > 1 && Decompose(g) > d) --g;
    return Decompose(g) <= d ? g : 0;
}

// Whether the body can begin a fixed form of decade e at all: such a form has e + 1 digits
// before its point (none for e = -1), so a point in the body must stand there.
bool FixedShapeFits(int e, const std::string& body) {
    const std::size_t point = body.find('.');
    const auto whole = static_cast<std::size_t>(e + 1);
    return point == std::string::npos ? body.size() <= whole : point == whole;
}

bool FormCharacters(const std::string& body) {
    return body.find_first_not_of("0123456789.E+-") == std::string::npos;
}

}  // namespace

RealTextPrefix::RealTextPrefix(const std::string& text, bool whole) : text_(text), whole_(whole) {
    if (text.empty() && !whole) {
        every_ = true;
        return;
    }
    auto accepts = [&](const std::string& form) {
        return whole ? form == text : form.compare(0, text.size(), text) == 0;
    };
    zero_ = accepts("0");
    nan_ = accepts("NAN");
    inf_[0] = accepts("INF");
    inf_[1] = accepts("-INF");
    mixedLow_ = FirstAtLeast({kMixedLowest, kLowestMantissa});
    mixedHigh_ = LastAtMost({kMixedHighest, kHighestMantissa});
    // A negative value's form is "-" and the form of its magnitude.
    AddBody(text, 0);
    if (!text.empty() && text[0] == '-') AddBody(text.substr(1), 1);
    for (int sign = 0; sign < 2; ++sign) {
        single_[sign] = ranges_[sign].size() <= 1 && !mixedPossible_[sign];
        if (ranges_[sign].size() == 1) only_[sign] = ranges_[sign].front();
    }
}

void RealTextPrefix::AddBody(const std::string& body, int sign) {
    if (body.empty()) {
        // Only a negative form begins with "-" alone.
        if (!whole_) {
            ranges_[sign].push_back({1, kLargestFinite});
            mixedPossible_[sign] = true;
        }
        return;
    }
    if (!FormCharacters(body)) return;
    // There the forms are "." and digits, or a digit, then "." or "E".
    mixedPossible_[sign] =
        body[0] == '.' || (body[0] >= '1' && body[0] <= '9' &&
                           (body.size() == 1 || body[1] == '.' || body[1] == 'E'));
    std::string marked = body;
    std::replace(marked.begin(), marked.end(), 'E', kExponentMark);

    auto add = [&](int e, std::uint32_t first, std::uint32_t last) {
        const std::uint32_t low = FirstAtLeast({e, first});
        const std::uint32_t high = LastAtMost({e, last});
        if (low <= high) ranges_[sign].push_back({low, high});
    };
    auto mantissas = [&](int e, std::uint32_t& first, std::uint32_t& end) {
        first = FirstMantissaAbove(e, marked, whole_, -1);
        end = FirstMantissaAbove(e, marked, whole_, 0);
    };

    // Every exponent decade shares its mantissa forms; only the exponent after the mark differs.
    const std::size_t mark = marked.find(kExponentMark);
    std::uint32_t sharedFirst = 0, sharedEnd = 0;
    if (mark == std::string::npos) mantissas(kHighestExponent, sharedFirst, sharedEnd);
    for (int e = kLowestExponent; e <= kHighestExponent; ++e) {
        if (e >= kMixedLowest && e <= kMixedHighest) continue;
        std::uint32_t first = sharedFirst, end = sharedEnd;
        if (!Exponential(e) && !FixedShapeFits(e, body)) continue;
        if (!Exponential(e) || mark != std::string::npos) {
            if (Exponential(e)) {
                // The exponent part must agree before any mantissa is worth looking for.
                char tail[8];
                const std::size_t n = FormOf(e, kLowestMantissa, tail);  // "1" + mark + "±ee"
                const std::string_view exponent(tail + 1, n - 1);
                const std::string_view wanted = std::string_view(marked).substr(mark);
                if (whole_ ? exponent != wanted : exponent.substr(0, wanted.size()) != wanted)
                    continue;
            }
            mantissas(e, first, end);
        }
        if (first < end) add(e, first, end - 1);
    }
}

bool RealTextPrefix::ReferenceMatch(float value) const {
    const std::string form = FoldCase(Trim(RealText(value)), CaseRule::AToZ);
    return whole_ ? form == text_ : form.compare(0, text_.size(), text_) == 0;
}

bool RealTextPrefix::Slow(std::uint32_t bits) const {
    if (every_) return true;
    const float value = std::bit_cast<float>(bits);
    const int sign = static_cast<int>(bits >> 31);
    const std::uint32_t magnitude = bits & 0x7FFFFFFF;
    if (magnitude == 0) return zero_;
    if (magnitude > 0x7F800000) return nan_;
    if (magnitude == 0x7F800000) return inf_[sign];
    if (magnitude >= mixedLow_ && magnitude <= mixedHigh_) {
        return mixedPossible_[sign] && ReferenceMatch(value);
    }
    const std::vector<Range>& ranges = ranges_[sign];
    auto after = std::upper_bound(ranges.begin(), ranges.end(), magnitude,
                                  [](std::uint32_t m, const Range& r) { return m < r.low; });
    return after != ranges.begin() && magnitude <= std::prev(after)->high;
}

}  // namespace tally

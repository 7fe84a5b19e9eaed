// SPDX-License-Identifier: MIT
// Any bytes into the number conversions. The whole input is read as typed text; its first bytes
// are also taken as a float, a double and a 64-bit integer in memory, as a record file could
// hold them. A value's display form must read back as that value within seven significant
// digits, and must have the shape the screen and the printer expect. Like the program, the target
// runs in the locale its environment names, so a run under LC_ALL=de_DE.UTF-8 checks that the
// conversions keep "." as the point whatever the user's locale.
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machine/numbers_and_text.h"

namespace {

using tally::IntegerText;
using tally::RealText;
using tally::RoundHalfEven;
using tally::TextValue;
using tally::ToInt16;

// The longest display form is "-1.234567E-45"; the screen leaves room for 14 characters.
constexpr std::size_t kMaxRealText = 14;

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "numbers fuzz: %s: %s\n", what, detail.c_str());
    std::abort();
}

void Require(bool ok, const char* what, const std::string& detail) {
    if (!ok) Fail(what, detail);
}

// Shortest round-trip form and hex form, free of the locale's point.
std::string Describe(double value) {
    char buffer[64];
    char* end = std::to_chars(buffer, buffer + 30, value).ptr;
    *end++ = ' ';
    *end++ = '(';
    end = std::to_chars(end, buffer + sizeof buffer - 2, value, std::chars_format::hex).ptr;
    *end++ = ')';
    return std::string(buffer, end);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t CountDigits(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += IsDigit(c) ? 1 : 0;
    return n;
}

bool AllDigits(const std::string& text) {
    return !text.empty() && CountDigits(text) == text.size();
}

// Half a unit in the seventh significant digit of a positive value: how far rounding to seven
// digits may move it.
double HalfUnitInSeventhDigit(double magnitude) {
    int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    // log10 may land one off next to a power of ten.
    if (std::pow(10.0, exponent) > magnitude) --exponent;
    if (std::pow(10.0, exponent + 1) <= magnitude) ++exponent;
    return 0.5 * std::pow(10.0, exponent - 6);
}

// The shape of the display form of a finite, nonzero value without its sign: fixed notation
// with no leading zero and no trailing zero after the point, or d.dddddd E sign digits.
void CheckShape(const std::string& body, const std::string& detail) {
    const std::size_t e = body.find('E');
    std::string mantissa = body.substr(0, e);
    Require(!mantissa.empty(), "no digits", detail);
    const std::size_t point = mantissa.find('.');
    const std::string whole = mantissa.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : mantissa.substr(point + 1);
    Require(whole.empty() || AllDigits(whole), "stray character before the point", detail);
    Require(point == std::string::npos || AllDigits(fraction), "bad fraction", detail);
    Require(fraction.empty() || fraction.back() != '0', "trailing zero after the point", detail);
    Require(whole.empty() || whole[0] != '0', "leading zero", detail);
    if (e == std::string::npos) {
        Require(CountDigits(mantissa) <= 7, "fixed notation with more than seven digits", detail);
        return;
    }
    Require(whole.size() == 1, "exponent form without one leading digit", detail);
    Require(fraction.size() <= 6, "more than seven significant digits", detail);
    const std::string exponent = body.substr(e + 1);
    Require(exponent.size() >= 2 && (exponent[0] == '+' || exponent[0] == '-') &&
                AllDigits(exponent.substr(1)),
            "bad exponent", detail);
}

void CheckRealText(float value) {
    const std::string shown = RealText(value);
    const std::string detail = Describe(value) + " shown as [" + shown + "]";
    if (std::isnan(value)) {
        Require(shown == " NaN", "NaN shown wrongly", detail);
        return;
    }
    if (std::isinf(value)) {
        Require(shown == (value > 0 ? " Inf" : "-Inf"), "infinity shown wrongly", detail);
        return;
    }
    Require(shown.size() >= 2 && shown.size() <= kMaxRealText, "display form length", detail);
    Require(shown.find_first_not_of("0123456789.E+-", 1) == std::string::npos,
            "character outside digits . E + -", detail);
    Require(shown[0] == (value < 0 ? '-' : ' '), "sign", detail);
    if (value == 0) {
        Require(shown == " 0", "zero shown wrongly", detail);
    } else {
        CheckShape(shown.substr(1), detail);
    }

    // Compared as doubles: a float subnormal shown in exponent form reads back to a double near
    // it, not to the coarse float grid.
    const double exact = value;
    const double back = TextValue(shown);
    const double allowed = value == 0 ? 0
                                      : HalfUnitInSeventhDigit(std::fabs(exact)) * (1 + 1e-9) +
                                            std::fabs(back) * DBL_EPSILON;
    Require(std::fabs(back - exact) <= allowed, "display form reads back too far off",
            detail + " read back as " + Describe(back));
}

void CheckIntegerText(long long value) {
    const std::string shown = IntegerText(value);
    const std::string detail = std::to_string(value) + " shown as [" + shown + "]";
    Require(shown.size() >= 2 && shown[0] == (value < 0 ? '-' : ' '), "integer sign", detail);
    const std::string digits = shown.substr(1);
    Require(AllDigits(digits) && (digits == "0" || digits[0] != '0'), "integer digits", detail);
    // The decimal text is exact, so reading it back rounds just as the conversion does.
    Require(TextValue(shown) == static_cast<double>(value), "integer reads back wrongly", detail);
}

void CheckRounding(double value) {
    const double rounded = RoundHalfEven(value);
    const std::string detail = Describe(value) + " rounded to " + Describe(rounded);
    std::int16_t small = 0;
    const bool fits = ToInt16(value, small);
    if (!std::isfinite(value)) {
        Require(!fits, "a non-finite value has a 16-bit form", detail);
        return;
    }
    Require(std::floor(rounded) == rounded, "not a whole number", detail);
    const double distance = std::fabs(rounded - value);
    Require(distance <= 0.5, "not the nearest whole number", detail);
    Require(distance < 0.5 || std::fmod(rounded, 2) == 0, "a tie not gone to the even one", detail);
    Require(fits == (rounded >= -32768 && rounded <= 32767), "16-bit range", detail);
    Require(!fits || small == rounded, "16-bit form differs from the rounded value", detail);
}

void CheckTextValue(const std::string& text, double value) {
    const std::string detail = "[" + text + "] read as " + Describe(value);
    Require(!std::isnan(value), "text read as NaN", detail);
    // Leading blanks are skipped, and a character that cannot continue a number ends it.
    Require(TextValue(" \t\n" + text) == value, "leading blanks changed the value", detail);
    Require(TextValue(text + "x") == value, "a trailing letter changed the value", detail);
    const std::size_t start = text.find_first_not_of(" \t\n");
    if (start != std::string::npos && (IsDigit(text[start]) || text[start] == '.')) {
        Require(TextValue("-" + text.substr(start)) == -value, "minus sign not mirrored", detail);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool adopted = std::setlocale(LC_ALL, "") != nullptr;
    (void)adopted;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double typed = TextValue(text);
    CheckTextValue(text, typed);
    CheckRounding(typed);
    // A price is typed, kept as a float and shown again.
    if (std::fabs(typed) <= FLT_MAX) CheckRealText(static_cast<float>(typed));

    if (size >= sizeof(float)) {
        float stored;
        std::memcpy(&stored, data, sizeof stored);
        CheckRealText(stored);
    }
    if (size >= sizeof(double)) {
        double wide;
        std::memcpy(&wide, data, sizeof wide);
        CheckRounding(wide);
        long long whole;
        std::memcpy(&whole, data, sizeof whole);
        CheckIntegerText(whole);
    }
    return 0;
}

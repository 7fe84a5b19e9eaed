// SPDX-License-Identifier: MIT
#include "machine/numbers_and_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tally {

namespace {

// The display form of a real of either precision; a double only for the command line's totals.
std::size_t DisplayFormTo(double value, char* out) {
    char* at = out;
    // Nothing here checks the room in `out`; the bound comes from the format. The longest form is
    // a sign, seven digits, a point, "E", its sign and three exponent digits, 14 characters,
    // within kRealTextRoom. No terminating null is written, so callers must use the returned
    // length.
    auto put = [&](const char* text, std::size_t n) {
        std::memcpy(at, text, n);
        at += n;
    };
    if (std::isnan(value)) {
        put(" NaN", 4);
        return 4;
    }
    *at++ = std::signbit(value) && value != 0 ? '-' : ' ';
    if (std::isinf(value)) {
        put("Inf", 3);
        return 4;
    }
    const double magnitude = std::fabs(static_cast<double>(value));
    // Zero is kept out of the minus test above, so negative zero also reads " 0".
    if (magnitude == 0) {
        *at++ = '0';
        return 2;
    }

    // Seven significant digits, rounded to nearest: d.dddddde+xx.
    char buffer[32];
    // Precision 6 fixes the layout the next steps index: the first digit at 0, the point at 1, six
    // digits from 2, "e" at 8, the exponent's sign at 9 and its digits from 10. A carry is already
    // in the exponent: 9999999.6 gives 1.000000e+07.
    const char* end =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 6)
            .ptr;
    char mantissa[7];
    mantissa[0] = buffer[0];
    std::memcpy(mantissa + 1, buffer + 2, 6);
    int exponent = 0;
    for (const char* e = buffer + 10; e < end; ++e) exponent = exponent * 10 + (*e - '0');
    if (buffer[9] == '-') exponent = -exponent;
    // Trailing zeros are dropped, but one digit stays.
    int digits = 7;
    while (digits > 1 && mantissa[digits - 1] == '0') --digits;
    const auto count = [](int n) { return static_cast<std::size_t>(n); };

    // Digits that fixed notation would write: the whole part, or the zeros behind the point.
    const int fixedDigits = exponent >= 0 ? std::max(exponent + 1, digits) : -exponent - 1 + digits;
    // 1234567 needs 7 digits and stays fixed; 10000000 needs 8 and becomes " 1E+07". Behind the
    // point, .01 needs 2, while .01234568 needs 1 + 7 = 8 and becomes " 1.234568E-02".
    if (fixedDigits > 7) {
        *at++ = mantissa[0];
        if (digits > 1) {
            *at++ = '.';
            put(mantissa + 1, count(digits - 1));
        }
        *at++ = 'E';
        *at++ = exponent < 0 ? '-' : '+';
        const int power = std::abs(exponent);
        // Only a double gets this far: a float's exponent never has three digits.
        if (power >= 100) *at++ = static_cast<char>('0' + power / 100);
        *at++ = static_cast<char>('0' + power / 10 % 10);
        *at++ = static_cast<char>('0' + power % 10);
    } else if (exponent >= 0) {
        // For 1500 the mantissa is "15" and the exponent 3, so two zeros follow; for 12.5 it is
        // "125" with exponent 1, so the point goes after two digits.
        put(mantissa, count(std::min(digits, exponent + 1)));
        for (int i = digits; i < exponent + 1; ++i) *at++ = '0';
        if (digits > exponent + 1) {
            *at++ = '.';
            put(mantissa + exponent + 1, count(digits - exponent - 1));
        }
    } else {
        *at++ = '.';
        for (int i = 0; i < -exponent - 1; ++i) *at++ = '0';
        put(mantissa, count(digits));
    }
    return static_cast<std::size_t>(at - out);
}

}  // namespace

std::string IntegerText(long long value) {
    char text[kIntegerTextRoom];
    return std::string(text, IntegerTextTo(value, text));
}

std::size_t IntegerTextTo(long long value, char* out) {
    char* at = out;
    // to_chars writes the "-" itself, so only the space is added here. Either way the longest
    // value takes 20 characters.
    if (value >= 0) *at++ = ' ';
    at = std::to_chars(at, out + kIntegerTextRoom, value).ptr;
    return static_cast<std::size_t>(at - out);
}

std::string RealText(float value) {
    char text[kRealTextRoom];
    return std::string(text, RealTextTo(value, text));
}

std::size_t RealTextTo(float value, char* out) {
    // Widening is exact, and rounding to seven digits hides the float's binary tail: 0.1f shows as
    // " .1".
    return DisplayFormTo(static_cast<double>(value), out);
}

std::string TotalText(double value) {
    char text[kRealTextRoom];
    return std::string(text, DisplayFormTo(value, text));
}

double TextValue(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    // Only characters accepted here reach strtod, which would otherwise also take forms such as
    // "inf" or hexadecimal.
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    bool anyDigit = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        number += text[i++];
        anyDigit = true;
    }
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            number += text[i++];
            anyDigit = true;
        }
    }
    // A lone sign or point is no number.
    if (!anyDigit) return 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        std::size_t j = i + 1;
        // strtod does not know "D", so either letter becomes "e": "1.5D+3" gives 1500.
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        std::size_t firstDigit = j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
            exponent += text[j++];
        // An exponent without digits is ignored, so "2E+" reads as 2.
        if (j > firstDigit) number += exponent;
    }
    // strtod wants the point of the locale the program adopted at start-up (a comma in many);
    // typed numbers and display forms always use ".".
    const std::string point = std::localeconv()->decimal_point;
    const std::size_t at = number.find('.');
    if (at != std::string::npos && point != ".") number.replace(at, 1, point);
    return std::strtod(number.c_str(), nullptr);
}

double RoundHalfEven(double value) {
    double floor = std::floor(value);
    double diff = value - floor;
    if (diff < 0.5) return floor;
    if (diff > 0.5) return floor + 1;
    // A tie: 2.5 gives 2 and 3.5 gives 4; -2.5 has floor -3, which is odd, and gives -2.
    return std::fmod(floor, 2) == 0 ? floor : floor + 1;
}

bool ToInt16(double value, std::int16_t& out) {
    double rounded = RoundHalfEven(value);
    // Tested after rounding and before the cast, which is undefined out of range: 32767.4 passes,
    // 32767.5 rounds to 32768 and fails. The negated form also turns NaN away. On failure `out` is
    // left untouched.
    if (!(rounded >= -32768 && rounded <= 32767)) return false;
    out = static_cast<std::int16_t>(rounded);
    return true;
}

std::string TrimLeft(const std::string& text) {
    std::size_t start = text.find_first_not_of(' ');
    // Text of spaces only gives npos, which substr would throw on.
    return start == std::string::npos ? "" : text.substr(start);
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // The result still points into the caller's characters and must not outlive them.
    return text;
}

std::string TrimRight(const std::string& text) {
    std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

std::string Trim(const std::string& text) {
    return TrimLeft(TrimRight(text));
}

std::string UpperCase(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = UpperChar(c);
    return out;
}

std::string RepeatChar(int count, char ch) {
    // A negative count would turn into a huge size_t, so it gives an empty string instead.
    return count > 0 ? std::string(static_cast<std::size_t>(count), ch) : std::string();
}

std::string PadTo(const std::string& text, std::size_t width) {
    // Returning here also keeps the unsigned subtraction below from wrapping.
    if (text.size() >= width) return text.substr(0, width);
    return text + std::string(width - text.size(), ' ');
}

}  // namespace tally

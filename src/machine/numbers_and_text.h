// SPDX-License-Identifier: MIT
#pragma once
// How numbers become text and text becomes numbers, and the small text helpers built on the
// same rules: trimming removes spaces only, upper-casing changes a to z only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tally {

// Display form of an integer: a leading space or "-", then the digits.
std::string IntegerText(long long value);
// The same written into `out`, which has room for kIntegerTextRoom characters; the length.
inline constexpr std::size_t kIntegerTextRoom = 21;
std::size_t IntegerTextTo(long long value, char* out);

// Display form of a single-precision real: at most 7 significant digits, no leading zero,
// exponent form (1E+07) where fixed notation would need more than 7 digits.
std::string RealText(float value);
// The same written into out, which has room for kRealTextRoom characters; the count written.
inline constexpr std::size_t kRealTextRoom = 16;
std::size_t RealTextTo(float value, char* out);
// The same form for a double, as the command line sums prices: no overflow to Inf short of the
// double's range.
std::string TotalText(double value);

// Reads a number from the start of the text: leading spaces, tabs and line feeds skipped, an
// optional sign, digits with an optional point and an optional "E" or "D" exponent; 0 when the
// text does not start with a number.
double TextValue(const std::string& text);

// Nearest integer, a tie going to the even one.
double RoundHalfEven(double value);

// The nearest 16-bit integer to a typed value, or false when it has no 16-bit form.
bool ToInt16(double value, std::int16_t& out);

std::string TrimLeft(const std::string& text);
std::string TrimRight(const std::string& text);
std::string Trim(const std::string& text);
// The text without the spaces at either end, in place.
std::string_view TrimSpaces(std::string_view text);
// Upper-casing changes a to z only: the other bytes of code page 437 stay as they are.
inline char UpperChar(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string UpperCase(const std::string& text);
std::string RepeatChar(int count, char ch);
// The text padded with spaces, or cut, to exactly width characters.
std::string PadTo(const std::string& text, std::size_t width);

}  // namespace tally

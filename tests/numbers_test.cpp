// SPDX-License-Identifier: MIT
// Numbers as the user sees, types and stores them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "machine/numbers_and_text.h"

namespace tally {
namespace {

// A value and the exact text it must show as, with the leading space or minus included.
struct RealCase {
    float value;
    const char* text;
};

// The cases sit on both sides of the seven-digit limit. 0.0001234 needs seven places after the
// point and stays fixed, while 0.00012345 needs eight and takes an exponent. 12345678 is rounded
// to seven digits first, giving 1.234568E+07.
TEST(RealText, DisplayForms) {
    const RealCase cases[] = {
        {0.0f, " 0"},
        {-1.5f, "-1.5"},
        {0.5f, " .5"},
        {19.95f, " 19.95"},
        {1e7f, " 1E+07"},
        {1e3f, " 1000"},
        {3.0f, " 3"},
        {-0.25f, "-.25"},
        {1234567.0f, " 1234567"},
        {12345678.0f, " 1.234568E+07"},
        {0.001f, " .001"},
        {0.0001234f, " .0001234"},
        {0.00012345f, " 1.2345E-04"},
        {9999999.0f, " 9999999"},
        {1e8f, " 1E+08"},
        {-3.4e38f, "-3.4E+38"},
        {12.1f, " 12.1"},
        {0.1f, " .1"},
        {2.5e-8f, " 2.5E-08"},
    };
    for (const auto& c : cases) EXPECT_EQ(RealText(c.value), c.text) << c.value;
}

TEST(RealText, NonFiniteValuesFromForeignFilesStillShow) {
    EXPECT_EQ(RealText(std::numeric_limits<float>::quiet_NaN()), " NaN");
    EXPECT_EQ(RealText(std::numeric_limits<float>::infinity()), " Inf");
    EXPECT_EQ(RealText(-std::numeric_limits<float>::infinity()), "-Inf");
}

// The display form as it was first written, from strings, kept as the rule the written-out
// form must give byte for byte.
std::string ReferenceRealText(float value) {
    // Negative zero compares equal to 0, so it gets the space and shows like plain zero.
    std::string sign = std::signbit(value) && value != 0 ? "-" : " ";
    // A NaN may carry a sign bit too, so its text is fixed here and does not use the sign worked
    // out above.
    if (std::isnan(value)) return " NaN";
    if (std::isinf(value)) return sign + "Inf";
    // Every float is exact as a double, so the rounding to seven digits below starts from the true
    // stored value.
    double magnitude = std::fabs(static_cast<double>(value));
    if (magnitude == 0) return " 0";
    char buffer[32];
    // Six places after the point make seven significant digits. One byte of the buffer is held
    // back for the terminator that atoi needs.
    auto written = std::to_chars(buffer, buffer + sizeof buffer - 1, magnitude,
                                 std::chars_format::scientific, 6);
    *written.ptr = '\0';
    std::string mantissa(buffer, 1);
    // The layout is fixed: one digit, the point, six digits, then the e at index 8 and the
    // exponent's sign at 9. Dropping the point turns 19.95 into 1995000 with exponent 1, and the
    // loop below trims that to 1995.
    mantissa += std::string(buffer + 2, 6);
    int exponent = std::atoi(buffer + 9);
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    int digits = static_cast<int>(mantissa.size());
    // The number of digits the fixed form would take, filler zeros included. 1e7 has one digit but
    // needs eight places, so it goes to the exponent form. 0.001 has exponent -3 and needs 2 + 1 =
    // 3, so it stays fixed.
    int fixedDigits = exponent >= 0 ? std::max(exponent + 1, digits) : -exponent - 1 + digits;
    std::string out = sign;
    if (fixedDigits > 7) {
        out += mantissa.substr(0, 1);
        if (digits > 1) out += "." + mantissa.substr(1);
        char exp[16];
        // Two exponent digits are enough, as a binary32 value lies between about 1E-45 and
        // 3.4E+38.
        std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + exp;
    }
    if (exponent >= 0) {
        std::string whole = mantissa.substr(0, std::min(digits, exponent + 1));
        // Zeros fill the places the trimmed mantissa no longer covers: 1000 is the digit 1 with
        // exponent 3, so three are added. The max keeps a negative difference from turning into a
        // huge unsigned count.
        whole.append(static_cast<std::size_t>(std::max(0, exponent + 1 - digits)), '0');
        out += whole;
        // Digits beyond the whole part go after a point. 19.95 has four digits and two whole
        // places, which leaves 95, while 1000 has none left and gets no point.
        if (digits > exponent + 1)
            out += "." + mantissa.substr(static_cast<std::size_t>(exponent + 1));
        return out;
    }
    // Below 1 no zero stands before the point: 0.001 gives two zeros and then its digit, as "
    // .001".
    return out + "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
}

// Random bit patterns (NaNs, infinities and subnormals among them), and every value within a
// few hundred steps of each power of ten, where the form changes between fixed and exponent.
TEST(RealText, IsTheReferenceFormForAnyBinary32) {
    // The edges come first: both zeros, the smallest subnormals, the largest finite value, the
    // infinities, two NaNs and the smallest normal value.
    std::vector<std::uint32_t> bits = {0,          0x80000000, 1,          0x80000001, 0x7F7FFFFF,
                                       0x7F800000, 0xFF800000, 0x7FC00000, 0xFFC00001, 0x00800000};
    // The fixed seed gives the same million patterns on every run, so a failure can be repeated.
    std::mt19937 random(20261224);
    for (int i = 0; i < 1000000; ++i) bits.push_back(random());
    for (int power = -45; power <= 38; ++power) {
        const auto at = std::bit_cast<std::uint32_t>(static_cast<float>(std::pow(10.0, power)));
        for (std::uint32_t step = 0; step < 300; ++step) {
            bits.push_back(at + step);
            // Near the smallest powers this wraps below zero into patterns with the top bit set.
            // That does no harm, since any 32 bits are a valid input here.
            bits.push_back(at - step);
            bits.push_back((at + step) | 0x80000000);
        }
    }
    for (std::uint32_t b : bits) {
        const float value = std::bit_cast<float>(b);
        char text[kRealTextRoom];
        // The result of RealTextTo bounds the string, so the comparison does not depend on a
        // terminator in the buffer.
        const std::string written(text, RealTextTo(value, text));
        ASSERT_EQ(written, ReferenceRealText(value)) << "bits " << std::hex << b;
        ASSERT_EQ(RealText(value), written);
    }
}

TEST(IntegerText, LeadingSpaceOrMinus) {
    EXPECT_EQ(IntegerText(5), " 5");
    EXPECT_EQ(IntegerText(-12), "-12");
    EXPECT_EQ(IntegerText(0), " 0");
    EXPECT_EQ(IntegerText(-32768), "-32768");
}

// Used for reading numbers and for rounding; in the rounding table the value is the rounded
// result, not the number in the text.
struct ValueCase {
    const char* text;
    double value;
};

// Reading skips leading blanks, tabs and line breaks and stops at the first character that cannot
// continue the number. D works as an exponent letter like E, an exponent without digits is
// dropped, and text with no number at the start gives 0.
TEST(TextValue, ReadsTheNumberAtTheStart) {
    const ValueCase cases[] = {
        {"0", 0},      {"-1.5", -1.5}, {".5", 0.5},    {"19.95", 19.95}, {"1E+07", 1e7},
        {"1e3", 1000}, {"12.5", 12.5}, {"13.5", 13.5}, {"$5", 0},        {"  -3.25x", -3.25},
        {"abc", 0},    {"", 0},        {"\t\n 7", 7},  {"2D2", 200},     {"1E", 1},
        {"1E+", 1},    {"+4", 4},      {"-", 0},       {".", 0},         {"5.", 5},
        {"1 2", 1},    {"1,5", 1},     {"1e-2", 0.01}, {"  42  ", 42},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TextValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(Rounding, TiesGoToTheEvenInteger) {
    const ValueCase cases[] = {{"12.5", 12},  {"13.5", 14},  {"-2.5", -2}, {"-3.5", -4},
                               {"2.4999", 2}, {"2.5001", 3}, {"0.5", 0},   {"1.5", 2}};
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(TextValue(c.text)), c.value) << c.text;
}

TEST(Rounding, SixteenBitFormOrNone) {
    std::int16_t out = 0;
    EXPECT_TRUE(ToInt16(32767.4, out));
    EXPECT_EQ(out, 32767);
    EXPECT_TRUE(ToInt16(-32768.5, out));  // the tie goes to the even -32768
    EXPECT_EQ(out, -32768);
    // Rounding comes before the range check: this tie goes to the even 32768, which is one too
    // many, while 32767.4 above rounds down and fits.
    EXPECT_FALSE(ToInt16(32767.5, out));
    EXPECT_FALSE(ToInt16(99999, out));
    EXPECT_FALSE(ToInt16(std::nan(""), out));
}

TEST(TextHelpers, TrimSpacesOnlyAndUpperCaseAToZOnly) {
    // The tab is not a space, so trimming from the right stops at it and the space before it stays
    // as well.
    EXPECT_EQ(Trim("  a b \t "), "a b \t");
    EXPECT_EQ(TrimLeft("  x "), "x ");
    EXPECT_EQ(TrimRight("  x "), "  x");
    EXPECT_EQ(UpperCase("doom \x82t\xA4"), "DOOM \x82T\xA4");
    EXPECT_EQ(PadTo("abc", 5), "abc  ");
    EXPECT_EQ(PadTo("abcdef", 4), "abcd");
}

TEST(DisplayForm, ReadsBackWithinSevenDigits) {
    const float values[] = {19.95f, 0.5f, 1e7f, 12345678.0f, 3.14159265f, -0.000123456f, 65535.5f};
    for (float v : values) {
        const double back = TextValue(RealText(v));
        // Seven digits are off by at most 5 parts in ten million, half the allowance. 12345678
        // reads back as 12345680, a difference of 2 where about 12 is allowed.
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-6) << v;
    }
}

}  // namespace
}  // namespace tally

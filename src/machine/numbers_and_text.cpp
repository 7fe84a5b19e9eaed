#include "machine/numbers_and_text.h"

#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tally {

std::string IntegerText(long long value) {
    std::string digits = std::to_string(value);
    return value < 0 ? digits : " " + digits;
}

std::string RealText(float value) {
    std::string sign = std::signbit(value) && value != 0 ? "-" : " ";
    if (std::isnan(value)) return " NaN";
    if (std::isinf(value)) return sign + "Inf";
    double magnitude = std::fabs(static_cast<double>(value));
    if (magnitude == 0) return " 0";

    // Seven significant digits, rounded to nearest: d.dddddde±x.
    char buffer[32];
    auto written = std::to_chars(buffer, buffer + sizeof buffer - 1, magnitude,
                                 std::chars_format::scientific, 6);
    *written.ptr = '\0';
    std::string mantissa(buffer, 1);
    mantissa += std::string(buffer + 2, 6);
    int exponent = std::atoi(buffer + 9);
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    int digits = static_cast<int>(mantissa.size());

    // Digits that fixed notation would write: the whole part, or the zeros behind the point.
    int fixedDigits = exponent >= 0 ? std::max(exponent + 1, digits) : -exponent - 1 + digits;
    std::string out = sign;
    if (fixedDigits > 7) {
        out += mantissa.substr(0, 1);
        if (digits > 1) out += "." + mantissa.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + exp;
    }
    if (exponent >= 0) {
        std::string whole = mantissa.substr(0, std::min(digits, exponent + 1));
        whole.append(static_cast<std::size_t>(std::max(0, exponent + 1 - digits)), '0');
        out += whole;
        if (digits > exponent + 1)
            out += "." + mantissa.substr(static_cast<std::size_t>(exponent + 1));
        return out;
    }
    return out + "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
}

double TextValue(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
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
    if (!anyDigit) return 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        std::size_t firstDigit = j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
            exponent += text[j++];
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
    return std::fmod(floor, 2) == 0 ? floor : floor + 1;
}

bool ToInt16(double value, std::int16_t& out) {
    double rounded = RoundHalfEven(value);
    if (!(rounded >= -32768 && rounded <= 32767)) return false;
    out = static_cast<std::int16_t>(rounded);
    return true;
}

std::string TrimLeft(const std::string& text) {
    std::size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? "" : text.substr(start);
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
    return count > 0 ? std::string(static_cast<std::size_t>(count), ch) : std::string();
}

std::string PadTo(const std::string& text, std::size_t width) {
    if (text.size() >= width) return text.substr(0, width);
    return text + std::string(width - text.size(), ' ');
}

}  // namespace tally

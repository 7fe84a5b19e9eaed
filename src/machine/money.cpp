// SPDX-License-Identifier: MIT
#include "machine/money.h"

#include <algorithm>
#include <bit>
#include <charconv>

#include "machine/numbers_and_text.h"

namespace tally {

namespace {

__extension__ using Units = __int128;
__extension__ using UnsignedUnits = unsigned __int128;

// A unit is a tenth of the ninth decimal place, so that the midpoint of two prices of nine
// places is exact too.
constexpr int kUnitPlaces = 10;
// One place fewer than a unit has, so every price held in units is a multiple of ten and half the
// sum of two prices is still a whole number.
constexpr int kMostPlaces = 9;
// A price below 10^15 is below 2^84 units, so an __int128 sum holds 8 * 10^12 of them; the cents
// of the fast path, below 6553600 each, fit a 64-bit sum 10^12 times: exact for any collection
// of fewer records than that (117 TB).
constexpr double kHugePrice = 1e15;

// Exact up to n = 38, the largest power of ten an __int128 holds.
constexpr Units PowerOfTen(int n) {
    Units p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// A finite price's shortest decimal in units, with its places; false outside the rule.
bool PriceUnits(float price, Units& units, int& places) {
    // Written as a negated "less than" so that NaN fails it too, along with the infinities.
    if (!(std::fabs(price) < kHugePrice)) return false;
    char text[32];
    // Without a format, to_chars writes the fewest digits that read back as the same float, in
    // fixed or exponent form, whichever is shorter. The loop below turns "59.93" into digits 5993
    // and exponent -2.
    const char* end = std::to_chars(text, text + sizeof text, price).ptr;
    const char* at = text;
    const bool negative = *at == '-';
    if (negative) ++at;
    std::int64_t digits = 0;
    int exponent = 0;
    bool point = false;
    for (; at < end && *at != 'e'; ++at) {
        if (*at == '.') {
            point = true;
            continue;
        }
        digits = digits * 10 + (*at - '0');
        if (point) --exponent;
    }
    if (at < end) {
        int shift = 0;
        // from_chars accepts a minus sign but no plus, so the plus of "1e+10" is stepped over.
        std::from_chars(at + 1 + (at[1] == '+'), end, shift);
        exponent += shift;
    }
    // Zero has to leave here, as the loop below would divide it by ten for ever. The sign of -0 is
    // lost on the way, which MedianText allows for.
    if (digits == 0) {
        units = 0;
        places = 0;
        return true;
    }
    // Trailing zeros move into the exponent, so 1500 becomes 15 with exponent 2 and `places`
    // counts only the decimals needed.
    while (digits % 10 == 0) {
        digits /= 10;
        ++exponent;
    }
    places = std::max(0, -exponent);
    if (places > kMostPlaces) return false;
    // The test above keeps the power at 1 or more: 5993 with exponent -2 is 5993 * 10^8 units.
    units = static_cast<Units>(digits) * PowerOfTen(kUnitPlaces + exponent);
    if (negative) units = -units;
    return true;
}

// The decimal of a number of units: "59.93", "-0.5", "0".
std::string UnitsText(Units units) {
    const bool negative = units < 0;
    auto magnitude = static_cast<UnsignedUnits>(negative ? -units : units);
    std::string digits;
    // Runs at least once, so zero still gets a digit. Digits come out lowest first; the zeros
    // added after the loop therefore lead once the string is reversed, and the whole part is never
    // empty: 5 * 10^9 units become "05000000000", then "0.5".
    do {
        digits += static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    while (digits.size() <= static_cast<std::size_t>(kUnitPlaces)) digits += '0';
    std::reverse(digits.begin(), digits.end());
    std::string whole = digits.substr(0, digits.size() - kUnitPlaces);
    std::string fraction = digits.substr(digits.size() - kUnitPlaces);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    std::string out = negative ? "-" : "";
    out += whole;
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

// The shortest form of a double takes at most 24 characters, so the buffer is large enough.
// to_chars writes no terminating NUL, hence the string made from two pointers.
std::string ShortestText(double value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A price as the double of its shortest decimal.
double PriceDouble(float price) {
    // Goes by way of the text because widening keeps the float's binary error: 0.1f cast to double
    // prints as 0.10000000149011612, while its shortest decimal read back is 0.1.
    char text[32];
    const char* end = std::to_chars(text, text + sizeof text, price).ptr;
    double value = 0;
    std::from_chars(text, end, value);
    return value;
}

// Brings both running sums to one scale. A cent is 10^8 units, so 5993 cents equal what PriceUnits
// makes of 59.93.
Units ExactUnits(std::int64_t cents, Units units) {
    return static_cast<Units>(cents) * PowerOfTen(kUnitPlaces - 2) + units;
}

// Reading the exact decimal back rounds once, to the nearest double; converting the integer and
// then dividing could round twice.
double UnitsValue(Units units) {
    const std::string text = UnitsText(units);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

// Sorts a price into one of three sums: NaN and infinities into special_, prices with an exact
// decimal into units_, the other finite ones into the compensated double. Only finite prices count
// in priced_, which MeanText divides by.
void MoneySum::AddSlowly(float price) {
    if (!std::isfinite(price)) {
        ++unpriced_;
        special_ += price;
        return;
    }
    ++priced_;
    Units units = 0;
    int places = 0;
    if (PriceUnits(price, units, places)) {
        units_ += units;
        decimals_ = std::max(decimals_, places);
        return;
    }
    outside_ = true;
    AddOutside(PriceDouble(price));
}

// Compensated (Neumaier) summation: what the addition rounds away is gathered separately and added
// back in value(). With 1e16 in the sum, adding 1 leaves t at 1e16, and the compensation takes up
// the 1.
void MoneySum::AddOutside(double value) {
    const double t = outsideSum_ + value;
    outsideCompensation_ += std::fabs(outsideSum_) >= std::fabs(value) ? (outsideSum_ - t) + value
                                                                       : (value - t) + outsideSum_;
    outsideSum_ = t;
}

void MoneySum::Add(const MoneySum& other) {
    cents_ += other.cents_;
    units_ += other.units_;
    // The other sum's two parts go in as one value, through the same compensation as a single
    // price.
    AddOutside(other.outsideSum_ + other.outsideCompensation_);
    special_ += other.special_;
    priced_ += other.priced_;
    unpriced_ += other.unpriced_;
    decimals_ = std::max(decimals_, other.decimals_);
    outside_ = outside_ || other.outside_;
}

// special_ is left out, so a caller that wants NaN or infinity to show must add it, as
// TotalPriceText does.
double MoneySum::value() const {
    const double exact = UnitsValue(ExactUnits(cents_, units_));
    if (!outside_) return exact;
    return exact + outsideSum_ + outsideCompensation_;
}

// Compares integers while both sums are exact, so totals that would round to the same double are
// still told apart. Once either holds an outside price, doubles decide.
int MoneySum::Compare(const MoneySum& other) const {
    if (!outside_ && !other.outside_) {
        const Units a = ExactUnits(cents_, units_), b = ExactUnits(other.cents_, other.units_);
        return a < b ? -1 : a > b ? 1 : 0;
    }
    const double a = value(), b = other.value();
    return a < b ? -1 : a > b ? 1 : 0;
}

// An exact sum is printed from its integers, with no binary error: 0.1 and 0.2 make 3 * 10^9 units
// and print as "0.3".
std::string SumText(const MoneySum& sum) {
    if (!sum.exact()) return ShortestText(sum.value());
    return UnitsText(ExactUnits(sum.cents_, sum.units_));
}

std::string TotalPriceText(const MoneySum& sum) {
    if (sum.unpriced() > 0 || !sum.exact())
        return Trim(TotalText(sum.value() + sum.unpricedValue()));
    return SumText(sum);
}

int MeanPlaces(const MoneySum& sum) {
    return std::max(2, sum.decimals());
}

std::string MeanPrecisionText(int places) {
    if (places == 2) return "to the cent";
    if (places == 0) return "to whole units";
    // Needs at least one place, since places - 1 becomes an unsigned length. Three places give two
    // zeros and a 1: "to 0.001".
    return "to 0." + std::string(static_cast<std::size_t>(places - 1), '0') + "1";
}

// Without a priced record there is nothing to divide by and the text is empty. An inexact sum
// ignores `places` and gives the shortest decimal of the quotient.
std::string MeanText(const MoneySum& sum, int places) {
    if (sum.priced() == 0) return "";
    if (!sum.exact()) return ShortestText(sum.value() / static_cast<double>(sum.priced()));
    places = std::clamp(places, 0, kMostPlaces);
    const Units total = ExactUnits(sum.cents_, sum.units_);
    const bool negative = total < 0;
    // Rounding works on the magnitude, so halves go away from zero on both sides.
    const Units magnitude = negative ? -total : total;
    // Rounded half away from zero to the places asked for.
    const Units step = static_cast<Units>(sum.priced()) * PowerOfTen(kUnitPlaces - places);
    // Whole-number form of magnitude / step + 1/2, rounded down. A total of 0.05 over two prices
    // at two places has magnitude 5 * 10^8 and step 2 * 10^8; 12 * 10^8 / (4 * 10^8) is 3, so the
    // mean 0.025 becomes 0.03.
    const Units rounded = (2 * magnitude + step) / (2 * step);
    std::string digits = UnitsText(rounded * PowerOfTen(kUnitPlaces - places));
    const std::size_t at = digits.find('.');
    // UnitsText drops trailing zeros; they are put back up to the places asked for, so "2.5"
    // becomes "2.50" and "3" becomes "3.00".
    std::size_t have = at == std::string::npos ? 0 : digits.size() - at - 1;
    if (places > 0 && at == std::string::npos) digits += '.';
    for (; have < static_cast<std::size_t>(places); ++have) digits += '0';
    // A small negative mean that rounds to nothing loses its sign: "0.00", not "-0.00".
    return (negative && rounded != 0 ? "-" : "") + digits;
}

std::string MedianText(float lower, float upper) {
    Units a = 0, b = 0;
    int places = 0;
    if (PriceUnits(lower, a, places) && PriceUnits(upper, b, places)) {
        // Units have no negative zero, so the signs are read from the floats. Both can be set with
        // a sum of zero only when both prices are -0.
        if (a + b == 0 && std::signbit(lower) && std::signbit(upper)) return "-0";
        // The halving leaves no remainder: 0.01 and 0.02 add up to 3 * 10^8 units, and half of
        // that is "0.015".
        return UnitsText((a + b) / 2);
    }
    // Compares bit patterns because a NaN is never equal to itself with ==.
    if (std::bit_cast<std::uint32_t>(lower) == std::bit_cast<std::uint32_t>(upper))
        return ShortestText(PriceDouble(lower));
    return ShortestText(PriceDouble(lower) / 2 + PriceDouble(upper) / 2);
}

// Empty for NaN, the infinities and finite prices PriceUnits turns down, those of 10^15 and more
// or with over nine places.
std::string PriceDecimalText(float price) {
    Units units = 0;
    int places = 0;
    if (!std::isfinite(price) || !PriceUnits(price, units, places)) return "";
    return UnitsText(units);
}

}  // namespace tally

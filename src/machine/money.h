// SPDX-License-Identifier: MIT
#pragma once
// Money as people write it. A price is taken as the decimal it shows as (the shortest decimal
// that reads back as the stored single-precision number: 19.95, not 19.9500007...), and prices
// are added as those decimals, exactly: 0.1 + 0.2 is 0.3, 19.95 + 19.99 + 19.99 is 59.93.
//
// The rule covers every finite price below 10^15 in magnitude whose decimal has at most nine
// places. The others keep the double-precision sum the command line has always used: a huge
// price (3.4E+38) or a tiny one (1E-30) makes the sum a double, shown as a double is. A price
// that is not a number or is infinite is counted apart (`unpriced`); what a total does with it
// is up to the text asked for. A negative zero is a zero.
#include <cstdint>
#include <string>

namespace tally {

// The sum of a set of prices, and how many there were. Adding is cheap for the common price of
// whole cents below 65536; any other goes through its decimal text.
class MoneySum {
  public:
    void Add(float price);
    void Add(const MoneySum& other);

    // Finite prices added, and prices that are not a number or are infinite.
    std::int64_t priced() const { return priced_; }
    std::int64_t unpriced() const { return unpriced_; }
    // True when every finite price was within the rule, so that the sum is an exact decimal.
    bool exact() const { return !outside_; }
    // The finest decimal place the prices within the rule show: 0 for whole prices, 2 for
    // cents, at most 9.
    int decimals() const { return decimals_; }
    // The sum of the finite prices as the nearest double, for bars, charts and orderings.
    double value() const;
    // The sum of the prices that are not a number or are infinite: NaN, an infinity, or 0.
    double unpricedValue() const { return special_; }

    // Exact sums compared exactly; -1, 0 or 1.
    int Compare(const MoneySum& other) const;

  private:
    friend std::string SumText(const MoneySum& sum);
    friend std::string MeanText(const MoneySum& sum, int places);
    void AddSlowly(float price);
    // Adds to the sum of the prices outside the rule by Neumaier's summation, which does not
    // drift over many prices.
    void AddOutside(double value);

    __extension__ using Units = __int128;  // tenths of the ninth decimal place
    std::int64_t cents_ = 0;               // the whole-cent prices, in cents
    Units units_ = 0;                      // the others within the rule
    double outsideSum_ = 0;                // huge and tiny prices, Neumaier's compensated sum
    double outsideCompensation_ = 0;
    double special_ = 0;
    std::int64_t priced_ = 0;
    std::int64_t unpriced_ = 0;
    int decimals_ = 0;
    bool outside_ = false;
};

// The sum of the finite prices: the exact decimal, as short as it goes ("59.93", "0.3", "20",
// "-5.5", "0"); with a huge or tiny price, the double sum in its shortest form ("2.822e+40").
// Prices that are not a number are left out (stats, the web page).
std::string SumText(const MoneySum& sum);

// A total as find and check show it: SumText, except that a price that is not a number makes
// it "NaN" and an infinite one "Inf" or "-Inf", and a sum with a huge or tiny price is in the
// display form of reals ("2.822E+40", at most seven significant digits).
std::string TotalPriceText(const MoneySum& sum);

// The places a mean is rounded to: the cent, or the prices' own finer places.
int MeanPlaces(const MoneySum& sum);
// What those places are called: "to the cent" for 2, "to 0.001" for 3, "to whole units" for 0.
std::string MeanPrecisionText(int places);
// The mean of the finite prices, rounded half away from zero to `places` and written with
// exactly that many ("19.98", "10.50"); with a huge or tiny price, the double mean in its
// shortest form. Empty when no finite price was added.
std::string MeanText(const MoneySum& sum, int places);

// The median of a set of finite prices from its middle one or two: the middle price as the
// decimal it shows as (`lower` and `upper` the same price), or the exact midpoint of the two
// ("19.97" for 19.95 and 19.99, "0.15" for 0.1 and 0.2); a huge or tiny one as a double.
std::string MedianText(float lower, float upper);

// The shortest decimal of a finite price as a number with a point ("19.95", "0.00001",
// "123456790"), or "" when it is outside the rule.
std::string PriceDecimalText(float price);

// A price of whole cents below 65536 (whose cents read back as that very float) in cents: the
// fast path of every sum. False for any other price.
inline bool WholeCents(float price, std::int64_t& cents);

}  // namespace tally

// Inline: the scans add a price for every record.
#include <cmath>

namespace tally {

inline bool WholeCents(float price, std::int64_t& cents) {
    const float size = std::fabs(price);
    if (!(size < 65536.0f)) return false;
    // Below 65536 a float's neighbours lie less than a cent apart, so at most one whole number
    // of cents reads back as it, and that is then its shortest decimal.
    const double whole = std::nearbyint(static_cast<double>(size) * 100.0);
    if (whole < 1 || static_cast<float>(whole / 100.0) != size) return false;
    cents =
        std::signbit(price) ? -static_cast<std::int64_t>(whole) : static_cast<std::int64_t>(whole);
    return true;
}

inline void MoneySum::Add(float price) {
    std::int64_t cents;
    if (WholeCents(price, cents)) {
        cents_ += cents;
        ++priced_;
        if (decimals_ < 2) {
            const int places = cents % 10 != 0 ? 2 : cents % 100 != 0 ? 1 : 0;
            if (places > decimals_) decimals_ = places;
        }
        return;
    }
    AddSlowly(price);
}

}  // namespace tally

// SPDX-License-Identifier: MIT
// Money as people write it: sums, means and medians of prices as the decimals they show as.
#include "machine/money.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

#include "support/case_names.h"

namespace tally::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct SumCase {
    const char* name;
    std::vector<float> prices;
    const char* sum;    // SumText
    const char* total;  // TotalPriceText, find's and check's
    const char* mean;   // at MeanPlaces
    int places;
};

class MoneySums : public ::testing::TestWithParam<SumCase> {};

TEST_P(MoneySums, AreTheDecimalsAPersonWouldWrite) {
    const SumCase& c = GetParam();
    MoneySum sum;
    for (float price : c.prices) sum.Add(price);
    EXPECT_EQ(SumText(sum), c.sum);
    EXPECT_EQ(TotalPriceText(sum), c.total);
    EXPECT_EQ(MeanPlaces(sum), c.places);
    EXPECT_EQ(MeanText(sum, MeanPlaces(sum)), c.mean);
    // Sums of parts added together are the sum of the whole.
    MoneySum first, second;
    for (std::size_t i = 0; i < c.prices.size(); ++i) (i % 2 ? first : second).Add(c.prices[i]);
    first.Add(second);
    EXPECT_EQ(SumText(first), c.sum);
    EXPECT_EQ(first.Compare(sum), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Prices, MoneySums,
    ::testing::Values(
        SumCase{"Empty", {}, "0", "0", "", 2},
        SumCase{"TenthAndFifth", {0.1f, 0.2f}, "0.3", "0.3", "0.15", 2},
        SumCase{"ThreeNearTwenty", {19.95f, 19.99f, 19.99f}, "59.93", "59.93", "19.98", 2},
        SumCase{"WholePricesMeanToTheCent", {10, 11}, "21", "21", "10.50", 2},
        SumCase{"HalfACentRoundsAway", {0.01f, 0.02f}, "0.03", "0.03", "0.02", 2},
        SumCase{"NegativeHalfRoundsAway", {-0.01f, -0.02f}, "-0.03", "-0.03", "-0.02", 2},
        SumCase{"NegativeAndPositiveCancel", {-19.95f, 19.95f}, "0", "0", "0.00", 2},
        SumCase{"NegativeZeroIsZero", {-0.0f, -0.0f}, "0", "0", "0.00", 2},
        SumCase{"MillsShowTheirPlaces", {1.005f, 2.5f}, "3.505", "3.505", "1.753", 3},
        SumCase{"ManyCentsStayExact", std::vector<float>(100000, 19.99f), "1999000", "1999000",
                "19.99", 2},
        // 123456790 is stored as 123456792, and shows so.
        SumCase{"AboveTheFastPath",
                {65536.5f, 70000.25f, 123456790.0f},
                "123592328.75",
                "123592328.75",
                "41197442.92",
                2},
        SumCase{"SmallButWithinNinePlaces", {1e-5f}, "0.00001", "0.00001", "0.00001", 5},
        SumCase{"NotANumberLeftOutOrNaN", {kNaN, 2.5f}, "2.5", "NaN", "2.50", 2},
        SumCase{"InfinityLeftOutOrInf", {-kInf, 1}, "1", "-Inf", "1.00", 2},
        SumCase{"HugeKeepsTheDoubleSum",
                {3.4e38f, 3.4e38f, 1},
                "6.8e+38",
                "6.8E+38",
                "2.2666666666666668e+38",
                2},
        SumCase{"TinyKeepsTheDoubleSum", {1e-30f, 0.5f}, "0.5", ".5", "0.25", 2}),
    ByCaseName());

TEST(MoneyMedian, IsTheMiddlePriceOrTheExactMidpoint) {
    EXPECT_EQ(MedianText(19.95f, 19.95f), "19.95");
    EXPECT_EQ(MedianText(19.95f, 19.99f), "19.97");
    EXPECT_EQ(MedianText(0.1f, 0.2f), "0.15");
    EXPECT_EQ(MedianText(0.01f, 0.02f), "0.015");
    EXPECT_EQ(MedianText(-3, 2), "-0.5");
    EXPECT_EQ(MedianText(-0.0f, -0.0f), "-0");  // as a negative zero price has always shown
    EXPECT_EQ(MedianText(0.0f, 0.0f), "0");
    EXPECT_EQ(MedianText(3.4e38f, 3.4e38f), "3.4e+38");
}

TEST(MoneyMean, SaysWhatItIsRoundedTo) {
    EXPECT_EQ(MeanPrecisionText(2), "to the cent");
    EXPECT_EQ(MeanPrecisionText(3), "to 0.001");
    EXPECT_EQ(MeanPrecisionText(9), "to 0.000000001");
}

// The fast path of whole cents gives the price's shortest decimal, as the slow path through its
// text does: every float near the cents and tenths of cents across the range it covers.
TEST(MoneyCents, TheFastPathAgreesWithTheShortestDecimal) {
    std::int64_t fast = 0, checked = 0;
    for (std::uint32_t bits = 0x3C000000; bits < 0x47800000; bits += 997) {
        float price;
        std::memcpy(&price, &bits, sizeof price);
        for (float p : {price, -price}) {
            char text[32];
            char* end = std::to_chars(text, text + sizeof text, p).ptr;
            const std::string shortest(text, end);
            const std::string decimal = PriceDecimalText(p);
            std::int64_t cents = 0;
            if (WholeCents(p, cents)) {
                ++fast;
                MoneySum one;
                one.Add(p);
                ASSERT_EQ(SumText(one), decimal) << shortest;
            }
            ++checked;
            // Within the rule, the decimal is the shortest text wherever that is not in
            // exponent form.
            if (!decimal.empty() && shortest.find('e') == std::string::npos) {
                ASSERT_EQ(decimal, shortest);
            }
        }
    }
    EXPECT_GT(fast, 1000);
    EXPECT_GT(checked, fast);
    // Round cents take the fast path; the rest go the slow way with the same answer.
    for (const float p : {19.95f, 0.01f, 655.35f, 65535.99f, -12.5f}) {
        std::int64_t cents = 0;
        EXPECT_TRUE(WholeCents(p, cents)) << p;
    }
    for (const float p : {0.0f, -0.0f, 0.001f, 65536.0f, 19.951f, kNaN}) {
        std::int64_t cents = 0;
        EXPECT_FALSE(WholeCents(p, cents)) << p;
    }
}

}  // namespace
}  // namespace tally::test

// SPDX-License-Identifier: MIT
// The price search decides from a value's bits whether its display form begins with the typed
// text; it must agree with writing the form out, for every kind of binary32 value.
#include "search/real_text_prefix.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "machine/numbers_and_text.h"

namespace tally::test {
namespace {

// The rule as the search first wrote it: T as typed, n its length, the form without spaces.
bool ByTheForm(float value, const std::string& typed) {
    const std::string form = UpperCase(Trim(RealText(value)));
    return form.compare(0, typed.size(), Trim(typed)) == 0;
}

RealTextPrefix ByTheBits(const std::string& typed) {
    const std::string key = Trim(typed);
    return RealTextPrefix(key, key.size() < typed.size());
}

float FromBits(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}

// Values of every kind: NaNs, infinities, zeros, subnormals, the edges of the decades where the
// form turns to exponent form (1E+07, 1E-08 and the mixed decades between 1E-08 and .01), and
// their neighbours a few steps away.
std::vector<float> SpecialValues() {
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(),
                                 -std::numeric_limits<float>::quiet_NaN(),
                                 FromBits(0x7F800001),
                                 FromBits(0x00000001),
                                 FromBits(0x007FFFFF),
                                 FromBits(0x00800000),
                                 std::numeric_limits<float>::max(),
                                 19.95f,
                                 20,
                                 0.5f,
                                 9999999,
                                 1e7f,
                                 12345678,
                                 0.1f,
                                 0.0123456f,
                                 0.01234567f,
                                 1e-8f,
                                 9.999999e-3f,
                                 1234.5f};
    for (int e = -45; e <= 38; ++e) {
        for (double edge : {1.0, 9.9999995, 5.0})
            values.push_back(static_cast<float>(edge * std::pow(10.0, e)));
    }
    std::vector<float> around;
    for (float v : values) {
        const auto bits = std::bit_cast<std::uint32_t>(v);
        for (int step = -3; step <= 3; ++step) {
            around.push_back(FromBits(bits + static_cast<std::uint32_t>(step)));
            around.push_back(-FromBits(bits + static_cast<std::uint32_t>(step)));
        }
    }
    return around;
}

// Typed texts: every prefix of the forms of some values, each also with a space before or after
// it (which asks for the whole form), and texts no form begins with.
std::vector<std::string> Keys(const std::vector<float>& from) {
    std::vector<std::string> keys = {"",     " ",    "0",   ".",   "-",   "E",      "1E",
                                     "1E+0", "1E-0", "NAN", "NA",  "INF", "-INF",   "-I",
                                     "1.",   "10",   "1.0", "19.", "-.",  "9.9E+3", "5E-",
                                     ".00",  "X",    "1 2", "+1",  "00",  "E+07",   "1.E+07"};
    for (float v : from) {
        const std::string form = UpperCase(Trim(RealText(v)));
        for (std::size_t n = 1; n <= form.size(); ++n) keys.push_back(form.substr(0, n));
    }
    const std::size_t plain = keys.size();
    for (std::size_t i = 0; i < plain; ++i) {
        keys.push_back(keys[i] + " ");
        keys.push_back(" " + keys[i]);
    }
    return keys;
}

TEST(RealTextPrefix, AgreesWithTheFormForEveryKindOfValue) {
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<std::uint32_t> anyBits;
    const std::vector<float> special = SpecialValues();

    // Keys from a sample of values; each is tried on the special values, on random bits, and on
    // values close to the one it came from, where matches are.
    std::vector<float> sources;
    for (int i = 0; i < 40; ++i) sources.push_back(special[anyBits(rng) % special.size()]);
    for (int i = 0; i < 20; ++i) sources.push_back(FromBits(anyBits(rng)));
    for (int i = 0; i < 10; ++i) sources.push_back(static_cast<float>(anyBits(rng) % 100000) / 100);

    int matched = 0;
    for (const std::string& key : Keys(sources)) {
        std::vector<float> values = special;
        for (int i = 0; i < 300; ++i) values.push_back(FromBits(anyBits(rng)));
        const float near = static_cast<float>(TextValue(key));
        for (int i = 0; i < 200; ++i) {
            const auto bits = std::bit_cast<std::uint32_t>(near);
            values.push_back(FromBits(bits + anyBits(rng) % 20001 - 10000));
        }
        const RealTextPrefix prefix = ByTheBits(key);
        for (float v : values) {
            const bool expected = ByTheForm(v, key);
            matched += expected;
            ASSERT_EQ(prefix.Matches(v), expected)
                << "key \"" << key << "\", value " << RealText(v) << " (bits 0x" << std::hex
                << std::bit_cast<std::uint32_t>(v) << ")";
        }
    }
    // The sample is only worth something if the keys do match values.
    EXPECT_GT(matched, 10000);
}

}  // namespace
}  // namespace tally::test

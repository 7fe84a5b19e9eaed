// SPDX-License-Identifier: MIT
// How long the terminal waits for the rest of a sequence after ESC: ESCDELAY as curses
// programs read it, else a wait that a slow link's gaps fit in.
#include "machine/escape_wait.h"

#include <gtest/gtest.h>

#include "support/case_names.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

struct WaitCase {
    const char* name;
    const char* escdelay;  // nullptr: unset
    int milliseconds;
};

class EscapeWaitFromEnvironment : public ::testing::TestWithParam<WaitCase> {};

TEST_P(EscapeWaitFromEnvironment, IsEscdelayWhenItIsAWholeNumberOfMilliseconds) {
    const WaitCase& c = GetParam();
    EXPECT_EQ(EscapeWait(c.escdelay).count(), c.milliseconds);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EscapeWaitFromEnvironment,
    ::testing::Values(WaitCase{"Unset", nullptr, 250}, WaitCase{"Empty", "", 250},
                      WaitCase{"Given", "1000", 1000}, WaitCase{"Zero", "0", 0},
                      WaitCase{"Largest", "60000", 60000}, WaitCase{"TooLarge", "60001", 250},
                      WaitCase{"Huge", "99999999999999999999", 250},
                      WaitCase{"Negative", "-5", 250}, WaitCase{"NotANumber", "25ms", 250},
                      WaitCase{"Fraction", "2.5", 250}),
    ByCaseName());

}  // namespace
}  // namespace tally::test

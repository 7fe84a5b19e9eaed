// SPDX-License-Identifier: MIT
// Faults the fuzz targets found, kept as plain tests so that they stay mended.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "machine/numbers_and_text.h"

namespace tally {
namespace {

// Puts the numbers in a locale whose decimal point is a comma, as main's setlocale does for a
// German or French user, and puts the old one back afterwards. The environment's locale is
// tried first, so a run with LOCPATH and LC_ALL pointing at a built locale needs none installed.
class CommaLocale {
  public:
    CommaLocale() : saved_(std::setlocale(LC_NUMERIC, nullptr)) {
        for (const char* name : {"", "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                                 "nl_NL.UTF-8", "ru_RU.UTF-8"}) {
            if (std::setlocale(LC_NUMERIC, name) &&
                std::string(std::localeconv()->decimal_point) == ",") {
                active_ = true;
                return;
            }
        }
        std::setlocale(LC_NUMERIC, saved_.c_str());
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool active() const { return active_; }

  private:
    std::string saved_;
    bool active_ = false;
};

struct ReadCase {
    const char* text;
    double value;
};

// Found as " 1.234568E+07" reading back as 1: the C library read the point as the end of the
// number, since the locale's point was a comma.
TEST(FuzzRegression, TypedNumbersKeepTheirPointUnderACommaLocale) {
    CommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma on this system";
    const ReadCase cases[] = {
        {" 1.234568E+07", 12345680.0},
        {" 5.721264E-13", 5.721264e-13},
        {"19.95", 19.95},
        {" .5", 0.5},
        {"-2.5D-3", -0.0025},
        // The comma is no point of ours: reading stops there.
        {"1,5", 1.0},
    };
    for (const ReadCase& c : cases) EXPECT_EQ(TextValue(c.text), c.value) << c.text;
}

TEST(FuzzRegression, DisplayFormReadsBackUnderACommaLocale) {
    CommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma on this system";
    for (float value : {12345675.0f, 5.7212638e-13f, 19.95f, -0.000123456f}) {
        const std::string shown = RealText(value);
        EXPECT_EQ(shown.find(','), std::string::npos) << shown;
        EXPECT_NEAR(TextValue(shown), value, std::fabs(value) * 5e-7) << shown;
    }
}

}  // namespace
}  // namespace tally

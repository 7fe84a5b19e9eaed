// SPDX-License-Identifier: MIT
// Without colours (a monochrome terminal, or NO_COLOR), every scheme still tells normal text
// from the highlight bar and the name field: the role of the colours decides, not their numbers.
#include "machine/monochrome.h"

#include <gtest/gtest.h>

#include "kit/console.h"
#include "storage/color_file.h"
#include "storage/color_schemes.h"
#include "support/harness.h"

namespace tally::test {
namespace {

MonochromeLook Look(const Harness& h, int row, int column) {
    return LookWithoutColors(h.At(row, column), h.machine.screen.colorRoles());
}

TEST(Monochrome, EverySchemeShowsTheHighlightAndTheNameFieldApartFromNormalText) {
    for (const SchemeRow& s : kColorSchemes) {
        Harness h;
        const auto bytes = EncodeColors(s.colors);
        WriteBytes("tally24.cfg", {bytes.begin(), bytes.end()});
        h.script().Key("x");
        ASSERT_EQ(h.RunProgram(), -1);
        const MonochromeLook title = Look(h, 9, 35), item = Look(h, 12, 31), shade = Look(h, 5, 5),
                             shadow = Look(h, 10, 50), bar = Look(h, 11, 31),
                             nameField = Look(h, 23, 50);
        EXPECT_FALSE(title.reverse) << s.name;
        EXPECT_TRUE(bar.reverse) << s.name;
        EXPECT_NE(bar, title) << s.name;
        EXPECT_EQ(nameField, bar) << s.name;
        EXPECT_EQ(item, title) << s.name;
        EXPECT_EQ(shade, title) << s.name;
        EXPECT_EQ(shadow, title) << s.name;
    }
}

TEST(Monochrome, TheRolesFollowAChangeOfColours) {
    Harness h;
    // Other, Change Colors, " Yellow over Blue": the menu comes back in the new scheme.
    h.script().Key("x").Keys({keys::kDown, keys::kDown, keys::kDown, keys::kEnter});
    h.script().Keys({keys::kDown, keys::kEnter, keys::kDown, keys::kDown, keys::kEnter});
    ASSERT_EQ(h.RunProgram(), -1);
    ASSERT_EQ(h.p.colors, (ColorScheme{14, 1, 15, 5}));
    EXPECT_TRUE(Look(h, 12, 31).reverse);
    EXPECT_FALSE(Look(h, 13, 31).reverse);
    EXPECT_TRUE(Look(h, 23, 50).reverse);
}

TEST(Monochrome, OtherColoursGoByTheirBackgroundAndBrightness) {
    const ColorScheme roles{14, 1, 15, 5};
    const struct {
        Cell cell;
        MonochromeLook look;
    } cases[] = {
        {{'A', 14, 1}, {true, false, false}},   // normal text, bright
        {{'A', 15, 5}, {true, true, false}},    // the highlight
        {{'A', 15, 0}, {true, false, false}},   // the farewell
        {{'A', 7, 0}, {false, false, false}},   // the shell's message
        {{'A', 0, 7}, {false, true, false}},    // dark on light
        {{'A', 3, 3}, {false, true, true}},     // nothing to see
        {{'A', 30, 17}, {true, false, false}},  // out of range: folded in, 14 on 1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LookWithoutColors(c.cell, roles), c.look) << c.cell.fg << " on " << c.cell.bg;
    }
}

}  // namespace
}  // namespace tally::test

// SPDX-License-Identifier: MIT
// The colour scheme: its file, byte for byte, and the Change Colors screen.
#include <gtest/gtest.h>

#include "app/change_colors.h"
#include "app/start_up.h"
#include "kit/console.h"
#include "machine/numbers_and_text.h"
#include "storage/color_file.h"
#include "storage/color_schemes.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(LoadColors, CreatesTheFileWithTheDefaultScheme) {
    Harness h;
    h.p.colors = {1, 2, 3, 4};
    h.p.colors = LoadColors(h.p);
    EXPECT_EQ(ReadBytes("tally24.cfg"), (Bytes{7, 0, 0, 0, 0, 0, 7, 0}));
    EXPECT_EQ(h.p.colors, (ColorScheme{7, 0, 0, 7}));
    EXPECT_FALSE(h.machine.files.IsOpen(2));
}

TEST(LoadColors, ReadsWhateverTheFileHolds) {
    const struct {
        Bytes file;
        ColorScheme scheme;
    } cases[] = {
        {{14, 0, 1, 0, 15, 0, 5, 0}, {14, 1, 15, 5}},
        {{14, 0, 1}, {14, 1, 0, 0}},  // short: the rest reads as 0
        {{15, 0, 0, 0, 15, 0, 1, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9},
         {15, 0, 15, 1}},                                                  // long: first 8
        {{0xFF, 0xFF, 0x10, 0, 0x00, 0x80, 99, 0}, {-1, 16, -32768, 99}},  // not checked
    };
    for (const auto& c : cases) {
        Harness h;
        WriteBytes("tally24.cfg", c.file);
        h.p.colors = LoadColors(h.p);
        EXPECT_EQ(h.p.colors, c.scheme);
        EXPECT_EQ(ReadBytes("tally24.cfg"), c.file);
    }
}

TEST(ChangeColors, EachChoiceIsSavedAndShownAtOnce) {
    Harness h;
    h.p.colors = LoadColors(h.p);
    // Yellow over Blue, then F1 (rewrites the same scheme), then Esc.
    h.script().Key(keys::kDown).Key(keys::kDown).Key(keys::kEnter);
    EXPECT_TRUE(h.RunUntilDry([&] { ChangeColors(h.p); }));
    EXPECT_EQ(ReadBytes("tally24.cfg"), (Bytes{14, 0, 1, 0, 15, 0, 5, 0}));
    EXPECT_EQ(h.At(2, 20).fg, 14);  // the background was redrawn in the new colours
    EXPECT_EQ(h.At(2, 20).bg, 1);
    EXPECT_EQ(h.At(12, 31).bg, 5);  // and the menu came back with its first item highlighted
    EXPECT_EQ(h.Cells(10, 30, 50), "║   Change Colors   ║");
}

// The menu is read from the scheme rows: each row is an item, in order, and choosing it saves its
// colours; the way out follows the last row.
TEST(ChangeColors, OffersEverySchemeRowInItsOrder) {
    for (std::size_t i = 0; i < kColorSchemes.size(); ++i) {
        const SchemeRow& row = kColorSchemes[i];
        Harness h;
        h.p.colors = LoadColors(h.p);
        for (std::size_t down = 0; down < i; ++down) h.script().Key(keys::kDown);
        h.script().Key(keys::kEnter);
        h.RunUntilDry([&] { ChangeColors(h.p); });
        const auto bytes = EncodeColors(row.colors);
        EXPECT_EQ(ReadBytes("tally24.cfg"), Bytes(bytes.begin(), bytes.end())) << row.name;
        EXPECT_EQ(h.Cells(12 + static_cast<int>(i), 31, 49), PadTo(std::string(" ") + row.name, 19))
            << row.name;
    }
    Harness h;
    h.p.colors = LoadColors(h.p);
    for (std::size_t down = 0; down < kColorSchemes.size(); ++down) h.script().Key(keys::kDown);
    h.script().Key(keys::kEnter);
    EXPECT_FALSE(h.RunUntilDry([&] { ChangeColors(h.p); }));
    EXPECT_EQ(h.p.colors, kDefaultScheme);
}

TEST(ChangeColors, ExitLeavesTheSchemeAndClosesTheFile) {
    Harness h;
    h.p.colors = LoadColors(h.p);
    h.script().Key(keys::kDown).Key(keys::kEnter).Key(keys::kF1).Key(keys::kUp).Key(keys::kEnter);
    EXPECT_FALSE(h.RunUntilDry([&] { ChangeColors(h.p); }));
    EXPECT_EQ(h.p.colors, (ColorScheme{15, 1, 0, 3}));
    EXPECT_EQ(ReadBytes("tally24.cfg"), (Bytes{15, 0, 1, 0, 0, 0, 3, 0}));
    EXPECT_FALSE(h.machine.files.IsOpen(2));
}

TEST(ChangeColors, TheNextStartDrawsItsFirstScreenInTheSavedColours) {
    {
        Harness h;
        WriteBytes("keep", {});
        h.p.colors = LoadColors(h.p);
        h.script().Key(keys::kDown).Key(keys::kDown).Key(keys::kEnter).Key(keys::kEsc);
        h.RunUntilDry([&] { ChangeColors(h.p); });
        std::filesystem::copy_file("tally24.cfg", h.dir.path().parent_path() / "tally24.cfg.saved",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    Harness next;
    std::filesystem::copy_file(next.dir.path().parent_path() / "tally24.cfg.saved", "tally24.cfg");
    std::filesystem::remove(next.dir.path().parent_path() / "tally24.cfg.saved");
    EXPECT_EQ(next.RunProgram(), -1);  // stops at the credits
    EXPECT_EQ(next.At(10, 29).fg, 14);
    EXPECT_EQ(next.At(10, 29).bg, 1);
    EXPECT_EQ(next.At(11, 30).bg, 5);
}

}  // namespace
}  // namespace tally::test

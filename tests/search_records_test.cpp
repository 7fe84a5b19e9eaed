// SPDX-License-Identifier: MIT
// The Search Collection menu, the field menu and the search text, up to the browser they open.
#include "ops/search_records.h"

#include <gtest/gtest.h>

#include "kit/console.h"
#include "machine/numbers_and_text.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

// Keys are queued with h.script() and played by Run(), which starts SearchMenu afresh each time. A
// second Run() in a test therefore begins at the first menu again, while the records and the file
// stay as the first one left them.
class SearchTest : public ::testing::Test {
  protected:
    Harness h;

    void Open(const std::vector<CollectionRecord>& records) { h.OpenCollection(records); }
    // Prices 1, 2 and 4, so that the total says which records matched.
    void OpenThree() {
        Open({MakeRecord("DOOM", 1, 1), MakeRecord("doom ii", 2, 2), MakeRecord("Quake", 3, 4)});
    }
    void Downs(int n) {
        for (int i = 0; i < n; ++i) h.script().Key(keys::kDown);
    }
    // True when the keys ran out while a menu, prompt or browser was still waiting, so the screen
    // can be inspected; false when SearchMenu returned by itself.
    bool Run() {
        return h.RunUntilDry([&] { SearchMenu(h.p); });
    }
    // Title and first entry are enough to tell this menu from the field menu. The entry is padded
    // to 19, the width inside the box (columns 31 to 49).
    bool SearchMenuShown() const {
        return h.Cells(10, 32, 48) == "Search Collection" &&
               h.Cells(12, 31, 49) == PadTo(" Find Record", 19);
    }
    bool FieldMenuShown() const {
        return h.Cells(6, 31, 47) == "Search Records by" &&
               h.Cells(8, 30, 49) == PadTo(" Name", 20) &&
               h.Cells(18, 30, 49) == PadTo(" Exit to Main Menu ", 20);
    }
    // Characters only, without colours, so the place of the highlight bar does not show in it.
    std::vector<std::string> Screen() const {
        std::vector<std::string> rows;
        for (int row = 1; row <= 25; ++row) rows.push_back(h.Row(row));
        return rows;
    }
};

TEST_F(SearchTest, SearchMenuScreen) {
    OpenThree();
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.Cells(9, 30, 50), "╔" + Times(19, "═") + "╗");
    EXPECT_EQ(h.Cells(10, 30, 50), "║ Search Collection ║");
    EXPECT_EQ(h.Cells(12, 30, 50), "║ Find Record       ║");
    EXPECT_EQ(h.Cells(13, 30, 50), "║ Change Record     ║");
    EXPECT_EQ(h.Cells(14, 30, 50), "║ Exit to Main Menu ║");
    EXPECT_EQ(h.Cells(15, 30, 50), "╚" + Times(19, "═") + "╝");
    EXPECT_EQ(h.At(12, 31).bg, h.p.colors.highlightBg);
}

// Two Downs go from Find Record past Change Record to the exit entry. False from Run() means that
// SearchMenu returned.
TEST_F(SearchTest, ExitEntryOrCancelLeavesTheMenu) {
    OpenThree();
    Downs(2);
    h.script().Key(keys::kEnter);
    EXPECT_FALSE(Run());
    h.script().Key(keys::kEsc);
    EXPECT_FALSE(Run());
}

TEST_F(SearchTest, F1RedrawsEitherMenuAndNothingElse) {
    OpenThree();
    EXPECT_TRUE(Run());
    const auto searchMenu = Screen();
    h.script().Key(keys::kDown).Key(keys::kF1);
    EXPECT_TRUE(Run());
    EXPECT_EQ(Screen(), searchMenu);

    // The menu starts anew here, so this Enter picks Find Record. The next run needs its own Enter
    // to get back to the field menu before Down and F1.
    h.script().Key(keys::kEnter);
    EXPECT_TRUE(Run());
    const auto fieldMenu = Screen();
    EXPECT_TRUE(FieldMenuShown());
    h.script().Key(keys::kEnter).Key(keys::kDown).Key(keys::kF1);
    EXPECT_TRUE(Run());
    EXPECT_EQ(Screen(), fieldMenu);
}

TEST_F(SearchTest, FieldMenuScreen) {
    OpenThree();
    h.script().Key(keys::kEnter);
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.Cells(5, 29, 50), "╔" + Times(20, "═") + "╗");
    EXPECT_EQ(h.Cells(6, 29, 50), "║ Search Records by  ║");
    EXPECT_EQ(h.Cells(8, 29, 50), "║ Name               ║");
    EXPECT_EQ(h.Cells(17, 29, 50), "║ Price              ║");
    EXPECT_EQ(h.Cells(18, 29, 50), "║ Exit to Main Menu  ║");
    EXPECT_EQ(h.Cells(19, 29, 50), "╚" + Times(20, "═") + "╝");
}

// item counts the entries of the field menu from 1; column is where the input field begins and
// width how many characters it takes.
struct PromptCase {
    const char* name;
    int item;
    std::string prompt;
    int column;
    int width;
};
class SearchPrompt : public SearchTest, public ::testing::WithParamInterface<PromptCase> {};

// The field follows the prompt and takes no more than the field's width.
TEST_P(SearchPrompt, FollowsThePromptWithTheFieldsWidth) {
    const PromptCase& c = GetParam();
    OpenThree();
    h.script().Key(keys::kEnter);
    Downs(c.item - 1);
    // 25 characters are more than the widest field (20) holds, so in each case some must be
    // refused.
    h.script().Key(keys::kEnter).Type(std::string(25, 'x'));
    EXPECT_TRUE(Run());
    // The prompt starts at column 3, so the field is at 3 plus the prompt's length: "Name: " has 6
    // characters and gives 9. The shaded cell on either side shows that nothing was written beyond
    // the prompt and the full field.
    EXPECT_EQ(h.Cells(5, 2, c.column + c.width),
              "▒" + c.prompt + std::string(static_cast<std::size_t>(c.width), 'x') + "▒");
    EXPECT_EQ(h.At(5, c.column).bg, h.p.colors.highlightBg);
    EXPECT_EQ(h.machine.screen.cursor().row, 5);
    // With the field full, the cursor stands on the cell just after it.
    EXPECT_EQ(h.machine.screen.cursor().column, c.column + c.width);
    EXPECT_EQ(h.Cells(8, 30, 49), Times(20, "▒"));  // the field menu is gone
}

INSTANTIATE_TEST_SUITE_P(Fields, SearchPrompt,
                         ::testing::Values(PromptCase{"Name", 1, "Name: ", 9, 20},
                                           PromptCase{"Company", 2, "Company: ", 12, 20},
                                           PromptCase{"Type", 3, "Type: ", 9, 20},
                                           PromptCase{"Year", 4, "Year: ", 9, 4},
                                           PromptCase{"Disks", 5, "Disks: ", 10, 3},
                                           PromptCase{"DiskType", 6, "Disk Type: ", 14, 4},
                                           PromptCase{"Video", 7, "Video: ", 10, 20},
                                           PromptCase{"Sound", 8, "Sound: ", 10, 20},
                                           PromptCase{"Inventory", 9, "Inventory # ", 15, 5},
                                           PromptCase{"Price", 10, "Price: ", 10, 8}),
                         ByCaseName());

// item is the place in the field menu, counted from 1, and endKey the key that ends the text and
// starts the search.
struct FindCase {
    const char* name;
    int item;
    std::string text;
    std::string endKey;
    int shown;          // the first match
    std::string total;  // row 8, columns 62 to 73
};
class SearchFind : public SearchTest, public ::testing::WithParamInterface<FindCase> {};

// Enter, Up and Down all search; a to z match in either case.
TEST_P(SearchFind, OpensTheBrowserOnTheMatches) {
    const FindCase& c = GetParam();
    OpenThree();
    h.script().Key(keys::kEnter);
    Downs(c.item - 1);
    h.script().Key(keys::kEnter).Type(c.text).Key(c.endKey);
    EXPECT_TRUE(Run());
    // The space after the number is part of the check, so that record 1 is not taken for 10 or
    // more.
    EXPECT_EQ(h.Cells(7, 4, 14), "Record # " + std::to_string(c.shown) + " ");
    EXPECT_EQ(h.Cells(8, 62, 73), PadTo(c.total, 12));
}

// The totals follow from the prices: "doom" finds records 1 and 2, 1 + 2 = 3; "DOOM I" finds only
// "doom ii", 2; the empty text finds all three, 1 + 2 + 4 = 7. Inventory number 3 and price 4 both
// belong to "Quake".
INSTANTIATE_TEST_SUITE_P(
    Texts, SearchFind,
    ::testing::Values(FindCase{"LowerFindsUpper", 1, "doom", keys::kEnter, 1, "$ 3"},
                      FindCase{"UpperFindsLower", 1, "DOOM I", keys::kEnter, 2, "$ 2"},
                      FindCase{"UpSearchesToo", 1, "doom", keys::kUp, 1, "$ 3"},
                      FindCase{"DownSearchesToo", 1, "doom", keys::kDown, 1, "$ 3"},
                      FindCase{"EmptyTextMatchesEveryRecord", 1, "", keys::kEnter, 1, "$ 7"},
                      FindCase{"Inventory", 9, "3", keys::kEnter, 3, "$ 4"},
                      FindCase{"Price", 10, "4", keys::kEnter, 3, "$ 4"}),
    ByCaseName());

// The first Enter picks Find Record, the second Name. With nothing found the total is 0, and the
// place of the record number shows only the background.
TEST_F(SearchTest, NoMatchStillOpensTheBrowser) {
    OpenThree();
    h.script().Key(keys::kEnter).Key(keys::kEnter).Type("zork").Key(keys::kEnter);
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.Cells(8, 60, 74), "║ $ 0         ║");
    EXPECT_EQ(h.Cells(23, 3, 40), "<- Last,-> Next,<Home>=Start,<End>=End");
    EXPECT_EQ(h.Cells(7, 4, 11), Times(8, "▒"));
}

// Esc leaves the text and passes over the field menu, unlike Esc in the browser, which goes back
// to it.
TEST_F(SearchTest, EscInTheTextReturnsToTheSearchMenu) {
    OpenThree();
    h.script().Key(keys::kEnter).Key(keys::kEnter).Type("doom").Key(keys::kEsc);
    EXPECT_TRUE(Run());
    EXPECT_TRUE(SearchMenuShown());
}

// The three Enters pick Find Record, pick Name and search with an empty text, which matches every
// record. After Esc the bar is on the first entry.
TEST_F(SearchTest, EscInTheBrowserBringsBackTheFieldMenu) {
    OpenThree();
    h.script().Key(keys::kEnter).Key(keys::kEnter).Key(keys::kEnter).Key(keys::kEsc);
    EXPECT_TRUE(Run());
    EXPECT_TRUE(FieldMenuShown());
    EXPECT_EQ(h.At(8, 30).bg, h.p.colors.highlightBg);
}

TEST_F(SearchTest, ExitOrCancelInTheFieldMenuReturnsToTheSearchMenu) {
    OpenThree();
    h.script().Key(keys::kEnter);
    // Ten Downs go from Name, entry 1, to the exit entry, number 11.
    Downs(10);
    h.script().Key(keys::kEnter);
    EXPECT_TRUE(Run());
    EXPECT_TRUE(SearchMenuShown());
    h.script().Key(keys::kEnter).Key(keys::kEsc);
    EXPECT_TRUE(Run());
    EXPECT_TRUE(SearchMenuShown());
}

TEST_F(SearchTest, EmptyCollectionSaysNoRecordsThenTheSearchMenu) {
    Open({});
    h.script().Key(keys::kEnter);
    // The script ends while the message still waits for its key, so the message can be read from
    // the screen. The next run supplies that key.
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.Cells(9, 36, 45), "No Records");
    EXPECT_EQ(h.Cells(11, 28, 52), "Press any key to continue");
    h.script().Key(keys::kEnter).Key("x");
    EXPECT_TRUE(Run());
    EXPECT_TRUE(SearchMenuShown());
}

// A record changed through the menu is searched as it is now.
TEST_F(SearchTest, ChangeRecordThenFindTheChange) {
    OpenThree();
    h.script().Key(keys::kDown).Key(keys::kEnter);
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.Cells(8, 5, 32), "Number of Record to Change: ");
    // This run starts at the search menu again, so Change Record has to be picked a second time
    // before the record number is typed.
    h.script().Key(keys::kDown).Key(keys::kEnter).Type("3").Key(keys::kEnter);
    // Five backspaces remove "Quake" from the name field before the new name is typed.
    h.script().Type(std::string(5, '\x08') + "Zork");
    // One Enter for each of the ten fields, name to price; those after the name keep their values.
    for (int i = 0; i < 10; ++i) h.script().Key(keys::kEnter);
    h.script().Key("x").Key(keys::kEsc);  // confirmation, then the prompt
    h.script().Key(keys::kEnter).Key(keys::kEnter).Type("zork").Key(keys::kEnter);
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.Cells(7, 4, 14), "Record # 3 ");
    EXPECT_EQ(h.Cells(8, 19, 22), "Zork");
    // The total is still the price of record 3, so the change of name left the price alone.
    EXPECT_EQ(h.Cells(8, 62, 65), "$ 4 ");
}

}  // namespace
}  // namespace tally::test

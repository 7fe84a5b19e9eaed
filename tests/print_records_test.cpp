// Printing the whole collection: the dialog on the screen and the listing the printer gets.
#include "ops/print_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/console.h"
#include "machine/service_error.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

namespace fs = std::filesystem;

// Record k of the listings in tests/fixtures: a name of exactly 20 characters in record 2, a
// negative inventory number in record 3, and prices that show the forms of reals.
CollectionRecord ListingRecord(int k) {
    static const float kPrices[] = {19.95f, 20, 0.5f, -3.25f, 1234.5f};
    CollectionRecord r =
        MakeRecord(k == 2 ? "Exactly Twenty Chars" : "Program " + std::to_string(k),
                   k == 3 ? -42 : 100 + k, kPrices[(k - 1) % 5]);
    SetFieldText(r, 5, std::to_string(k));
    return r;
}

std::vector<CollectionRecord> ListingRecords(int count) {
    std::vector<CollectionRecord> records;
    for (int k = 1; k <= count; ++k) records.push_back(ListingRecord(k));
    return records;
}

std::string Fixture(const std::string& name) {
    const std::vector<std::uint8_t> bytes =
        ReadBytes(fs::path(__FILE__).parent_path() / "fixtures" / name);
    return {bytes.begin(), bytes.end()};
}

class PrintTest : public ::testing::Test {
  protected:
    fs::path Printed() const { return h.dir.path() / "printer.out"; }
    std::string PrintedText() const {
        const std::vector<std::uint8_t> bytes = ReadBytes(Printed());
        return {bytes.begin(), bytes.end()};
    }
    // The collection prompt takes the offered name with Enter.
    ScriptedTerminal& NameCollection(const std::vector<CollectionRecord>& records) {
        WriteCollection("C", records);
        h.p.collectionName = "C";
        return h.script().Key(keys::kEnter);
    }
    bool Run() {
        return h.RunUntilDry([&] { PrintRecords(h.p); });
    }
    Harness h;
};

struct ListingCase {
    const char* name;
    int count;
    int lastLeft;   // the last record printed in the left column
    int lastRight;  // and in the right one, 0 when none was
};

class Listing : public PrintTest, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(Listing, MatchesTheFixtureByteForByte) {
    const ListingCase& c = GetParam();
    NameCollection(ListingRecords(c.count)).Key("x");
    EXPECT_FALSE(Run());
    EXPECT_EQ(PrintedText(), Fixture("print_" + std::to_string(c.count) + "_records.txt"));
    EXPECT_GT(h.p.currentRecord, c.count);
    EXPECT_EQ(h.p.workRecord, ListingRecord(c.lastLeft));
    EXPECT_EQ(h.p.swapRecord, c.lastRight ? ListingRecord(c.lastRight) : CollectionRecord{});
    EXPECT_TRUE(h.machine.files.IsOpen(1));
}

INSTANTIATE_TEST_SUITE_P(Counts, Listing,
                         ::testing::Values(ListingCase{"OneRecord", 1, 1, 0},
                                           ListingCase{"SixRecords", 6, 6, 0},
                                           ListingCase{"SevenRecords", 7, 6, 7},
                                           ListingCase{"TwelveRecords", 12, 6, 12},
                                           ListingCase{"ThirteenRecords", 13, 13, 12},
                                           ListingCase{"FifteenRecords", 15, 15, 12}),
                         ByCaseName());

TEST_F(PrintTest, AskForTheCollectionThenWarnAboutThePrinter) {
    NameCollection(ListingRecords(2));
    EXPECT_TRUE(Run());
    EXPECT_EQ(h.Cells(6, 30, 50), "╔" + Times(19, "═") + "╗");
    EXPECT_EQ(h.Cells(7, 30, 50), "║  Printer Message  ║");
    const char* const warning[] = {"Make sure printer", "is turned on and", "there is paper",
                                   "loaded. Press ESC", "to abort. Any",    "other key to",
                                   "continue."};
    for (int row = 9; row <= 15; ++row) {
        const std::string text = warning[row - 9];
        EXPECT_EQ(h.Cells(row, 30, 50), "║ " + text + std::string(18 - text.size(), ' ') + "║")
            << row;
    }
    EXPECT_EQ(h.Cells(16, 30, 50), "╚" + Times(19, "═") + "╝");
    EXPECT_FALSE(h.machine.screen.cursor().visible);
    EXPECT_EQ(h.Cells(23, 43, 45), " C ");
}

TEST_F(PrintTest, ThePleaseWaitBoxStaysWhileTheListingGoes) {
    NameCollection(ListingRecords(1)).Key(keys::kEnter);
    EXPECT_FALSE(Run());
    EXPECT_EQ(h.Cells(7, 30, 50), "║  Printer Message  ║");
    EXPECT_EQ(h.Cells(9, 30, 50), "║ Please Wait       ║");
    EXPECT_EQ(h.Cells(11, 30, 50), "║ Files Printing... ║");
    EXPECT_EQ(h.Cells(12, 30, 50), "╚" + Times(19, "═") + "╝");
    EXPECT_EQ(h.Cells(13, 30, 50), "▒" + Times(20, "░"));
}

TEST_F(PrintTest, EscAtThePrinterMessagePrintsNothing) {
    NameCollection(ListingRecords(3)).Key(keys::kEsc);
    EXPECT_FALSE(Run());
    EXPECT_FALSE(fs::exists(Printed()));
}

TEST_F(PrintTest, ACancelledPromptShowsNothingMore) {
    WriteCollection("C", ListingRecords(3));
    h.script().Key(keys::kEsc);
    EXPECT_FALSE(Run());
    EXPECT_EQ(h.p.collectionName, "");
    EXPECT_FALSE(h.machine.files.IsOpen(1));
    EXPECT_FALSE(fs::exists(Printed()));
}

TEST_F(PrintTest, AnEmptyCollectionShowsNoRecordsBeforeAnyPrinterMessage) {
    NameCollection({}).Key("x");
    EXPECT_FALSE(Run());
    EXPECT_EQ(h.Cells(9, 36, 45), "No Records");
    EXPECT_FALSE(fs::exists(Printed()));
}

TEST_F(PrintTest, ADestinationThatCannotBeOpenedEndsTheProgramNamingIt) {
    const std::string destination = (h.dir.path() / "no-such-dir" / "lpt1").string();
    h.machine.printer.SetDestination(destination);
    NameCollection(ListingRecords(2)).Key("x");
    EXPECT_THAT([&] { Run(); },
                ::testing::ThrowsMessage<ServiceError>(::testing::HasSubstr(destination)));
}

}  // namespace
}  // namespace tally::test

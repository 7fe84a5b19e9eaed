// SPDX-License-Identifier: MIT
// Printing the whole collection: the dialog on the screen and the listing the printer gets.
#include "ops/print_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/console.h"
#include "machine/numbers_and_text.h"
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

// A name with é (code page 437 byte 0x82) in the listing: the stored byte to a file, its
// UTF-8 form to a command.
TEST_F(PrintTest, TheListingGoesInEachDestinationsCharacterSet) {
    const struct {
        const char* destination;
        std::string name;  // as it appears in the listing
    } cases[] = {{"out.txt", "Caf\x82"}, {"|cat > out.txt", "Caf\xC3\xA9"}};
    for (const auto& c : cases) {
        unsetenv("TALLYBOOK_PRINTER_CHARSET");
        h.machine.printer.SetDestination(c.destination);
        NameCollection({MakeRecord("Caf\x82", 1, 2)}).Key("x");
        EXPECT_FALSE(Run());
        const std::vector<std::uint8_t> bytes = ReadBytes("out.txt");
        const std::string listing(bytes.begin(), bytes.end());
        EXPECT_NE(listing.find("SoftWare Name   : " + c.name + "                "),
                  std::string::npos)
            << c.destination;
        fs::remove("out.txt");
        h.machine.files.CloseAll();
    }
}

// Destinations that never read: a FIFO with no reader, and commands that never read their input,
// with a listing that fills the pipe and with one that fits in it (the command then never ends).
struct StuckCase {
    const char* name;
    const char* destination;  // "%" stands for the test's directory
    int records;
};

void PrintTo(const StuckCase& c, std::ostream* os) {
    *os << c.name;
}

class StuckPrinter : public PrintTest, public ::testing::WithParamInterface<StuckCase> {
  protected:
    void SetUp() override {
        ::mkfifo((h.dir.path() / "fifo").c_str(), 0600);
        std::string destination = GetParam().destination;
        const std::size_t at = destination.find('%');
        if (at != std::string::npos) destination.replace(at, 1, h.dir.path().string());
        h.machine.printer.SetDestination(destination);
        h.machine.printer.SetStallLimit(1);
        records_ = ListingRecords(GetParam().records);
    }
    // The collection's bytes, to show that the job changed nothing.
    std::vector<std::uint8_t> Collection() const { return ReadBytes(h.dir.path() / "C"); }
    // A command that wrote its process id, gone once the job has ended.
    void ExpectCommandGone() const {
        const fs::path pidFile = h.dir.path() / "pid";
        if (!fs::exists(pidFile)) return;
        const std::vector<std::uint8_t> bytes = ReadBytes(pidFile);
        const std::string pid(bytes.begin(), bytes.end());
        EXPECT_FALSE(fs::exists("/proc/" + Trim(TrimRight(pid.substr(0, pid.find('\n'))))))
            << "the printer command is still running";
    }
    std::vector<CollectionRecord> records_;
};

TEST_P(StuckPrinter, EscCancelsTheJobAndTheMenuComesBack) {
    NameCollection(records_).Key("x").Wait(0.5).Key(keys::kEsc);
    const std::vector<std::uint8_t> before = Collection();
    EXPECT_FALSE(Run());  // returned to its caller, the script not run dry
    EXPECT_TRUE(h.script().Empty());
    EXPECT_EQ(Collection(), before);
    EXPECT_TRUE(h.machine.files.IsOpen(1));
    // The box stands as it was while the job went; the caller's menu draws over it.
    EXPECT_EQ(h.Cells(9, 30, 50), "║ Please Wait       ║");
    ExpectCommandGone();
    // The printer is ready for another job.
    h.machine.printer.SetDestination("again.txt");
    h.machine.printer.PrinterText("x", Ending::LineEnd);
    h.machine.printer.Finish();
    EXPECT_EQ(ReadBytes("again.txt"), (std::vector<std::uint8_t>{'x', '\r', '\n'}));
}

TEST_P(StuckPrinter, TakingNothingForTheStallLimitIsAFaultThatEscClears) {
    // Time passes only while the printer waits; the fault box then takes only Esc.
    NameCollection(records_).Key("x").Wait(2).Key("a").Key(keys::kEnter).Key(keys::kEsc);
    EXPECT_FALSE(Run());
    EXPECT_TRUE(h.script().Empty());  // "a" and Enter did not clear it
    EXPECT_EQ(h.Cells(7, 30, 50), "║  Printer Message  ║");
    EXPECT_EQ(h.Cells(9, 30, 50), "║ Printer Fault     ║");
    EXPECT_EQ(h.Cells(10, 30, 50), "║ Nothing printed.  ║");
    EXPECT_EQ(h.Cells(11, 30, 50), "║ Press ESC.        ║");
    ExpectCommandGone();
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, StuckPrinter,
    ::testing::Values(
        StuckCase{"FifoNobodyReads", "%/fifo", 3},
        StuckCase{"CommandThatNeverReads", "|echo $$ > %/pid; exec tail -f /dev/null", 400},
        StuckCase{"CommandThatNeverEnds", "|echo $$ > %/pid; exec tail -f /dev/null", 2}),
    ByCaseName());

TEST(PrintListing, AStalledDestinationEndsACallerWithoutAKeyboardAsAPrinterFault) {
    Harness h;
    ::mkfifo("fifo", 0600);
    h.OpenCollection(ListingRecords(2));
    h.machine.printer.SetDestination("fifo");
    h.machine.printer.SetStallLimit(2);
    // No keys at all: time goes on while the printer waits, as on a terminal that has none.
    try {
        PrintListing(h.p);
        ADD_FAILURE() << "the listing went to a FIFO nobody reads";
    } catch (const ServiceError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("Printer fault (fifo)"));
    }
}

}  // namespace
}  // namespace tally::test

// The printer: the print head's column, line ends, numbers and the destinations.
#include "machine/printer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "machine/service_error.h"
#include "support/harness.h"

namespace tally::test {
namespace {

std::string Text(const std::filesystem::path& file) {
    auto bytes = ReadBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

TEST(Printer, TabNumbersAndLineEnds) {
    TempDir dir;
    Printer printer;
    printer.SetDestination("out.txt");
    printer.PrinterText("ab", Ending::Stay);
    printer.PrinterTab(5);
    printer.PrinterNumber(7, Ending::Stay);
    printer.PrinterNumber(-1.5f, Ending::LineEnd);
    printer.PrinterText("abcdef", Ending::Stay);
    printer.PrinterTab(3);  // already past column 3: a new line first
    printer.PrinterText("x", Ending::LineEnd);
    printer.Finish();
    EXPECT_EQ(Text("out.txt"), "ab   7 -1.5 \r\nabcdef\r\n  x\r\n");
}

TEST(Printer, AFileDestinationIsAppendedTo) {
    TempDir dir;
    WriteBytes("out.txt", {'o', 'l', 'd', '\n'});
    Printer printer;
    printer.SetDestination("out.txt");
    printer.PrinterText("new", Ending::LineEnd);
    printer.Finish();
    EXPECT_EQ(Text("out.txt"), "old\nnew\r\n");
}

TEST(Printer, ACommandDestinationGetsTheListingOnItsInput) {
    TempDir dir;
    Printer printer;
    printer.SetDestination("|cat > piped.txt");
    printer.PrinterText("hello", Ending::LineEnd);
    printer.Finish();
    EXPECT_EQ(Text("piped.txt"), "hello\r\n");
}

TEST(Printer, FaultsEndTheProgramWithTheReason) {
    TempDir dir;
    const struct {
        const char* destination;
        const char* says;
    } cases[] = {
        {"no/such/dir/out.txt", "No such file or directory"},
        {"|tallybook-no-such-spooler", "no such printer command"},
        {"|exit 3", "the printer command failed"},
    };
    for (const auto& c : cases) {
        Printer printer;
        printer.SetDestination(c.destination);
        try {
            printer.PrinterText(std::string(10000, 'x'), Ending::LineEnd);
            printer.Finish();
            ADD_FAILURE() << c.destination << " printed";
        } catch (const ServiceError& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("Printer fault"), std::string::npos);
        }
    }
}

TEST(Printer, TheDefaultDestinationIsTheSpooler) {
    unsetenv("TALLYBOOK_PRINTER");
    EXPECT_EQ(PrinterDestination(), "|lp");
    setenv("TALLYBOOK_PRINTER", "/dev/usb/lp0", 1);
    EXPECT_EQ(PrinterDestination(), "/dev/usb/lp0");
    unsetenv("TALLYBOOK_PRINTER");
}

}  // namespace
}  // namespace tally::test

// SPDX-License-Identifier: MIT
// The printer: the print head's column, line ends, numbers and the destinations.
#include "machine/printer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "machine/service_error.h"
#include "support/case_names.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

// The bytes are compared as they stand in the file, so carriage returns and bytes above 127 count
// in the expectations.
std::string Text(const std::filesystem::path& file) {
    auto bytes = ReadBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

// Texts of every length up to two vectors and more, with one byte at every place: a control
// code (below 32, or 127) is found wherever it stands, anything else is not.
TEST(Printer, AControlCodeIsFoundAtEveryPlaceOfATextOfEveryLength) {
    for (std::size_t size = 1; size <= 40; ++size) {
        for (std::size_t at = 0; at < size; ++at) {
            // The bytes stand on both sides of each limit, 31 and 32, then 126, 127 and 128, with
            // the two extremes added.
            for (const unsigned char byte : {0, 9, 31, 127, 32, 126, 128, 255}) {
                // The string carries its own length, so a 0 byte is part of the text and does not
                // end it.
                std::string text(size, 'a');
                text[at] = static_cast<char>(byte);
                // The expected answer is worked out from the unsigned byte. As a signed char, 128
                // and 255 would be negative and count as below 32.
                EXPECT_EQ(HasControlCode(text), byte < 32 || byte == 127)
                    << "byte " << int{byte} << " at " << at << " of " << size;
            }
        }
    }
    EXPECT_FALSE(HasControlCode(""));
}

TEST(Printer, TabNumbersAndLineEnds) {
    TempDir dir;
    Printer printer;
    printer.SetDestination("out.txt");
    printer.PrinterText("ab", Ending::Stay);
    // Columns count from 1. After "ab" the head is at column 3, so two spaces bring it to 5. The
    // number then adds its sign place, the 7 and a space after it.
    printer.PrinterTab(5);
    printer.PrinterNumber(7, Ending::Stay);
    printer.PrinterNumber(-1.5f, Ending::LineEnd);
    printer.PrinterText("abcdef", Ending::Stay);
    printer.PrinterTab(3);  // already past column 3: a new line first
    printer.PrinterText("x", Ending::LineEnd);
    // The job is ended before the file is read back, so that the whole listing is there to
    // compare.
    printer.Finish();
    EXPECT_EQ(Text("out.txt"), "ab   7 -1.5 \r\nabcdef\r\n  x\r\n");
}

TEST(Printer, AFileDestinationIsAppendedTo) {
    TempDir dir;
    // The old content has to survive, so a second job on the same file adds to the first.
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
    // The bar at the start marks a command, and the redirection shows that a shell runs the rest.
    printer.SetDestination("|cat > piped.txt");
    printer.PrinterText("hello", Ending::LineEnd);
    // Finish has to see the command through to its end, or the file could be read before cat has
    // written it.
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
        // The spooler's own words are passed on, their control codes shown escaped.
        {"|echo 'lp: Error - no default destination available.' >&2; exit 1",
         "the printer command failed: lp: Error - no default destination available."},
        {"|printf 'bad\\033[2J\\n2nd line' >&2; exit 1", "the printer command failed: bad\\x1B[2J"},
    };
    for (const auto& c : cases) {
        // Each case gets its own printer, so a failed job leaves nothing behind for the next.
        Printer printer;
        printer.SetDestination(c.destination);
        try {
            // A fault may show while the text is being written, as when the file cannot be opened,
            // or only at Finish, when the command's exit status is known. Both calls therefore
            // stand inside the try.
            printer.PrinterText(std::string(10000, 'x'), Ending::LineEnd);
            printer.Finish();
            // Reached only when neither call threw. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << c.destination << " printed";
        } catch (const ServiceError& error) {
            // The reason is looked for inside the message, since the "Printer fault" wording
            // stands in it too.
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("Printer fault"), std::string::npos);
        }
    }
}

TEST(Printer, TheDefaultDestinationIsTheSpooler) {
    unsetenv("TALLYBOOK_PRINTER");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves the options after it open.
    EXPECT_EQ(PrinterDestination().rfind("|lp ", 0), 0u) << PrinterDestination();
    // The variable is read at each call, so the change shows at once without a new printer.
    setenv("TALLYBOOK_PRINTER", "/dev/usb/lp0", 1);
    EXPECT_EQ(PrinterDestination(), "/dev/usb/lp0");
    // The environment belongs to the whole process, and a leftover setting would reach the tests
    // that run later.
    unsetenv("TALLYBOOK_PRINTER");
}

// The bytes a destination takes: code page 437 as stored for a file or device, UTF-8 for a
// command, unless TALLYBOOK_PRINTER_CHARSET names another, and SetCharset above both.
struct CharsetCase {
    const char* name;
    // True sends the text through a pipe to cat, false straight to the file. Both end up in
    // out.txt, so one check serves for either.
    bool command;
    const char* setting;  // TALLYBOOK_PRINTER_CHARSET, nullptr for unset
    // Without a value the setting decides, and failing that the kind of destination.
    std::optional<PrinterCharset> chosen;
    std::vector<std::uint8_t> bytes;  // what "é─" and a line end arrive as
};

// Each of the two characters is one byte here but two and three bytes in UTF-8. The line end is
// the same in both.
const std::vector<std::uint8_t> kCp437 = {0x82, 0xC4, '\r', '\n'};
const std::vector<std::uint8_t> kUtf8 = {0xC3, 0xA9, 0xE2, 0x94, 0x80, '\r', '\n'};

class Charsets : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(Charsets, EachDestinationGetsItsCharacterSet) {
    const CharsetCase& c = GetParam();
    TempDir dir;
    // A null setting removes the variable, which is a different case from setting it to an empty
    // text. Either way a value from outside the test cannot decide the result.
    if (c.setting) {
        setenv("TALLYBOOK_PRINTER_CHARSET", c.setting, 1);
    } else {
        unsetenv("TALLYBOOK_PRINTER_CHARSET");
    }
    Printer printer;
    printer.SetDestination(c.command ? "|cat > out.txt" : "out.txt");
    // The call is made even with no value, which must leave the default or the setting in force.
    printer.SetCharset(c.chosen);
    printer.PrinterText("\x82\xC4", Ending::LineEnd);
    printer.Finish();
    unsetenv("TALLYBOOK_PRINTER_CHARSET");
    EXPECT_EQ(ReadBytes("out.txt"), c.bytes);
}

// The cases go up the order of precedence: the destination's default, the setting over it, and the
// chosen set over both. An unknown or empty setting falls back to the default of its destination,
// UTF-8 for the command and the stored bytes for the file.
INSTANTIATE_TEST_SUITE_P(
    Destinations, Charsets,
    ::testing::Values(
        CharsetCase{"FileTakesTheStoredBytes", false, nullptr, std::nullopt, kCp437},
        CharsetCase{"CommandTakesUtf8", true, nullptr, std::nullopt, kUtf8},
        CharsetCase{"SettingUtf8ForAFile", false, "utf-8", std::nullopt, kUtf8},
        CharsetCase{"SettingAnyCaseWithoutHyphen", false, "Utf8", std::nullopt, kUtf8},
        CharsetCase{"SettingCp437ForACommand", true, "CP437", std::nullopt, kCp437},
        CharsetCase{"UnknownSettingKeepsTheDefault", true, "latin1", std::nullopt, kUtf8},
        CharsetCase{"EmptySettingKeepsTheDefault", false, "", std::nullopt, kCp437},
        CharsetCase{"ChosenAboveTheSetting", false, "utf-8", PrinterCharset::Cp437, kCp437},
        CharsetCase{"ChosenForACommand", true, nullptr, PrinterCharset::Cp437, kCp437},
        CharsetCase{"ChosenUtf8ForAFile", false, "cp437", PrinterCharset::Utf8, kUtf8}),
    ByCaseName());

// Case and the hyphen do not matter, but the rest of the name must match: "utf-16" is not taken
// for UTF-8. No value is the answer for an unknown name, which lets a caller keep its default.
TEST(Printer, CharsetNames) {
    EXPECT_EQ(ParsePrinterCharset("cp437"), PrinterCharset::Cp437);
    EXPECT_EQ(ParsePrinterCharset("UTF-8"), PrinterCharset::Utf8);
    EXPECT_EQ(ParsePrinterCharset("utf8"), PrinterCharset::Utf8);
    EXPECT_EQ(ParsePrinterCharset("utf-16"), std::nullopt);
    EXPECT_EQ(ParsePrinterCharset(""), std::nullopt);
}

}  // namespace
}  // namespace tally::test

// SPDX-License-Identifier: MIT
#pragma once
// The line printer: text goes to a destination chosen by TALLYBOOK_PRINTER ("|command" pipes the
// listing into a command, anything else is a file or device appended to; unset means the
// spooler, kDefaultPrinter).
// The print head's column is tracked for PrinterTab. A destination that takes nothing never
// holds the program: while it waits, the keyboard is watched, and Esc cancels the job.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "machine/clock.h"
#include "machine/screen.h"
#include "machine/service_error.h"

namespace tally {

// The spooler, with a page on which one sheet of the listing (91 lines) is one page: a text queue
// would otherwise start pages every 66 lines or so and cut records in two. The page is A4 and
// the lines fill no more of it than a Letter sheet holds, so that it prints whole on either;
// at 9 lines an inch, (842 - 36 - 72) points hold 91 lines; 12 characters an inch fit 79.
inline constexpr const char* kDefaultPrinter =
    "|lp -o media=A4 -o lpi=9 -o cpi=12 -o page-top=36 -o page-bottom=72 -o page-left=54";

// The destination in force: TALLYBOOK_PRINTER, or kDefaultPrinter.
std::string PrinterDestination();

// The bytes a destination takes. The listing is made of code page 437 text; a spooler command
// of today expects UTF-8, a file or a device is given the stored bytes.
enum class PrinterCharset { Cp437, Utf8 };

// "cp437" or "utf-8" (any case, "utf8" too), or nothing for another text.
std::optional<PrinterCharset> ParsePrinterCharset(const std::string& name);

// The character set TALLYBOOK_PRINTER_CHARSET names, if it names one.
std::optional<PrinterCharset> CharsetSetting();

// The character set for a destination: TALLYBOOK_PRINTER_CHARSET when it names one, else UTF-8
// for a command ("|...") and code page 437 for a file or device.
PrinterCharset DefaultCharset(const std::string& destination);

// The job was cancelled with Esc; the destination is closed already.
struct PrintCancelled {};

// The destination took nothing for the stall limit: a printer fault that the user may clear,
// the job already ended. Where nobody handles it, it ends the program as any failing service.
class PrinterStalled : public ServiceError {
  public:
    using ServiceError::ServiceError;
};

class PrinterSink;

// The codes a printer takes as commands (below 32, and 127): whether the text has any, sixteen
// bytes at a time as the listing is mostly plain text; and each of them turned into a space.
bool HasControlCode(std::string_view text);
void BlankControlCodes(char* text, std::size_t size);

class Printer {
  public:
    Printer();
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    void PrinterText(std::string_view text, Ending ending);
    void PrinterNumber(long long value, Ending ending);
    void PrinterNumber(int value, Ending ending) {
        PrinterNumber(static_cast<long long>(value), ending);
    }
    void PrinterNumber(float value, Ending ending);
    void PrinterTab(int column);
    // Whole lines put together by the caller, each ended by CR LF, with no other control code in
    // them (the caller has made those spaces, as PrinterText does); the head is at column 1 after.
    void PrinterLines(std::string_view lines);
    // Sends what is buffered and ends the job, so that the spooler prints it.
    void Finish();
    // Ends the job at once, as Esc during a wait does: what is buffered is dropped, a command
    // is stopped before it prints anything.
    void Cancel();

    int column() const { return column_; }
    // Where the next job goes; empty means PrinterDestination() at the first output.
    void SetDestination(std::string destination) { destination_ = std::move(destination); }
    // Where the next job will go.
    std::string Destination() const {
        return destination_.empty() ? PrinterDestination() : destination_;
    }
    // The character set of the next job; nothing means DefaultCharset of its destination.
    void SetCharset(std::optional<PrinterCharset> charset) { charset_ = charset; }

    // While the destination takes nothing the printer calls keyWatch(seconds), which waits up
    // to that long for a key and says whether it was Esc; time is read from the clock. Without
    // them the printer waits on its own and only the stall limit ends a wait.
    void WatchKeys(Clock& clock, std::function<bool(double)> keyWatch);
    // Seconds a destination may take nothing before that is a printer fault.
    void SetStallLimit(double seconds) { stallLimit_ = seconds; }

  private:
    void Append(std::string_view text);
    // Hands the destination what is buffered once there is enough of it.
    void FlushIfFull();
    void OpenSink();
    void WriteBuffer();
    void Deliver(const std::string& bytes);
    // One pause of a wait for the destination: watches the keys, ends the job on Esc or when
    // nothing has moved for the stall limit. `since` is when the destination last took anything.
    void Pause(int fd, double since);
    [[noreturn]] void EndJob(bool cancelled);
    double Now();

    std::string destination_;
    std::optional<PrinterCharset> charset_;
    PrinterCharset sinkCharset_ = PrinterCharset::Cp437;
    std::unique_ptr<PrinterSink> sink_;
    std::string buffer_;
    std::string converted_;
    int column_ = 1;
    Clock* clock_ = nullptr;
    std::function<bool(double)> keyWatch_;
    double stallLimit_ = 30;
};

}  // namespace tally

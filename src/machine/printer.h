#pragma once
// The line printer: text goes to a destination chosen by TALLYBOOK_PRINTER ("|command" pipes the
// listing into a command, anything else is a file or device appended to; unset means "|lp").
// The print head's column is tracked for PrinterTab.
#include <memory>
#include <optional>
#include <string>

#include "machine/screen.h"

namespace tally {

class PrinterSink {
  public:
    virtual ~PrinterSink() = default;
    virtual void Write(const std::string& bytes) = 0;
    // Ends the job: the spooler command gets end of input and is waited for.
    virtual void Close() = 0;
};

// Opens the destination named as TALLYBOOK_PRINTER names it; a failure is a printer fault.
std::unique_ptr<PrinterSink> OpenPrinterSink(const std::string& destination);

// The destination in force: TALLYBOOK_PRINTER, or "|lp".
std::string PrinterDestination();

// The bytes a destination takes. The listing is made of code page 437 text; a spooler command
// of today expects UTF-8, a file or a device is given the stored bytes.
enum class PrinterCharset { Cp437, Utf8 };

// "cp437" or "utf-8" (any case, "utf8" too), or nothing for another text.
std::optional<PrinterCharset> ParsePrinterCharset(const std::string& name);

// The character set for a destination: TALLYBOOK_PRINTER_CHARSET when it names one, else UTF-8
// for a command ("|...") and code page 437 for a file or device.
PrinterCharset DefaultCharset(const std::string& destination);

class Printer {
  public:
    void PrinterText(const std::string& text, Ending ending);
    void PrinterNumber(long long value, Ending ending);
    void PrinterNumber(int value, Ending ending) {
        PrinterNumber(static_cast<long long>(value), ending);
    }
    void PrinterNumber(float value, Ending ending);
    void PrinterTab(int column);
    // Sends what is buffered and ends the job, so that the spooler prints it.
    void Finish();

    int column() const { return column_; }
    // Where the next job goes; empty means PrinterDestination() at the first output.
    void SetDestination(std::string destination) { destination_ = std::move(destination); }
    // The character set of the next job; nothing means DefaultCharset of its destination.
    void SetCharset(std::optional<PrinterCharset> charset) { charset_ = charset; }

  private:
    void Send(const std::string& bytes);
    void OpenSink();
    void WriteBuffer(PrinterSink& sink);

    std::string destination_;
    std::optional<PrinterCharset> charset_;
    PrinterCharset sinkCharset_ = PrinterCharset::Cp437;
    std::unique_ptr<PrinterSink> sink_;
    std::string buffer_;
    int column_ = 1;
};

}  // namespace tally

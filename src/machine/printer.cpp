#include "machine/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "machine/cp437.h"
#include "machine/numbers_and_text.h"
#include "machine/service_error.h"

namespace tally {

namespace {

[[noreturn]] void PrinterFault(const std::string& reason, const std::string& destination) {
    throw ServiceError("Printer fault (" + destination + "): " + reason);
}

// False when the reader has gone away.
bool WriteAll(int fd, const std::string& bytes, const std::string& destination) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EPIPE) return false;
            PrinterFault(std::strerror(errno), destination);
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

class FileSink : public PrinterSink {
  public:
    explicit FileSink(std::string path) : path_(std::move(path)) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd_ < 0) PrinterFault(std::strerror(errno), path_);
    }
    ~FileSink() override {
        if (fd_ >= 0) ::close(fd_);
    }
    void Write(const std::string& bytes) override {
        if (!WriteAll(fd_, bytes, path_)) PrinterFault("the device stopped reading", path_);
    }
    void Close() override {
        int fd = fd_;
        fd_ = -1;
        if (fd >= 0 && ::close(fd) != 0) PrinterFault(std::strerror(errno), path_);
    }

  private:
    std::string path_;
    int fd_ = -1;
};

// A spooler command that reads the listing on its standard input. Its output and errors go to
// a quiet place, so that they do not scribble over the screen.
class CommandSink : public PrinterSink {
  public:
    explicit CommandSink(std::string command) : command_(std::move(command)) {
        // A spooler that goes away must be a reported fault, not a silent end of the program.
        ::signal(SIGPIPE, SIG_IGN);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) PrinterFault(std::strerror(errno), "|" + command_);
        pid_ = ::fork();
        if (pid_ < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            PrinterFault(std::strerror(errno), "|" + command_);
        }
        if (pid_ == 0) {
            ::dup2(fds[0], 0);
            int quiet = ::open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                ::dup2(quiet, 1);
                ::dup2(quiet, 2);
            }
            ::signal(SIGPIPE, SIG_DFL);
            ::execl("/bin/sh", "sh", "-c", command_.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[0]);
        fd_ = fds[1];
    }
    ~CommandSink() override {
        if (fd_ >= 0) ::close(fd_);
        if (pid_ > 0) {
            int status;
            ::waitpid(pid_, &status, 0);
        }
    }
    void Write(const std::string& bytes) override {
        if (WriteAll(fd_, bytes, "|" + command_)) return;
        Close();  // reports a command that is missing or failed
        PrinterFault("the printer command stopped reading", "|" + command_);
    }
    void Close() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        int status = 0;
        pid_t pid = pid_;
        pid_ = -1;
        while (::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) PrinterFault(std::strerror(errno), "|" + command_);
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
            PrinterFault("no such printer command (is a print spooler installed?)", "|" + command_);
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            PrinterFault("the printer command failed", "|" + command_);
        }
    }

  private:
    std::string command_;
    pid_t pid_ = -1;
    int fd_ = -1;
};

// The listing in UTF-8: each code page 437 character as its glyph, the line ends as they are (no
// other control code is left in the text by then).
std::string ListingAsUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code < 0x80) {
            out += c;
        } else {
            AppendUtf8(out, Cp437ToUnicode(code));
        }
    }
    return out;
}

}  // namespace

std::string PrinterDestination() {
    const char* value = std::getenv("TALLYBOOK_PRINTER");
    return value && *value ? value : "|lp";
}

std::unique_ptr<PrinterSink> OpenPrinterSink(const std::string& destination) {
    if (!destination.empty() && destination[0] == '|') {
        return std::make_unique<CommandSink>(destination.substr(1));
    }
    return std::make_unique<FileSink>(destination);
}

std::optional<PrinterCharset> ParsePrinterCharset(const std::string& name) {
    const std::string upper = UpperCase(name);
    if (upper == "CP437") return PrinterCharset::Cp437;
    if (upper == "UTF-8" || upper == "UTF8") return PrinterCharset::Utf8;
    return std::nullopt;
}

PrinterCharset DefaultCharset(const std::string& destination) {
    const char* setting = std::getenv("TALLYBOOK_PRINTER_CHARSET");
    if (setting && *setting) {
        if (auto chosen = ParsePrinterCharset(setting)) return *chosen;
    }
    return !destination.empty() && destination[0] == '|' ? PrinterCharset::Utf8
                                                         : PrinterCharset::Cp437;
}

void Printer::OpenSink() {
    const std::string destination = destination_.empty() ? PrinterDestination() : destination_;
    sinkCharset_ = charset_ ? *charset_ : DefaultCharset(destination);
    sink_ = OpenPrinterSink(destination);
}

void Printer::WriteBuffer(PrinterSink& sink) {
    if (sinkCharset_ == PrinterCharset::Utf8) {
        sink.Write(ListingAsUtf8(buffer_));
    } else {
        sink.Write(buffer_);
    }
    buffer_.clear();
}

void Printer::Send(const std::string& bytes) {
    buffer_ += bytes;
    if (buffer_.size() >= 4096) {
        if (!sink_) OpenSink();
        WriteBuffer(*sink_);
    }
}

void Printer::PrinterText(const std::string& text, Ending ending) {
    // Every character of the text is printed, as on the screen. The codes that a printer takes
    // as commands (a form feed, a carriage return, an escape) go as spaces, so that a damaged
    // field can neither throw a page nor move the head away from the column counted here.
    std::string printable = text;
    for (char& c : printable) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127) c = ' ';
    }
    Send(printable);
    column_ += static_cast<int>(text.size());
    if (ending == Ending::LineEnd) {
        Send("\r\n");
        column_ = 1;
    }
}

void Printer::PrinterNumber(long long value, Ending ending) {
    PrinterText(IntegerText(value) + " ", ending);
}

void Printer::PrinterNumber(float value, Ending ending) {
    PrinterText(RealText(value) + " ", ending);
}

void Printer::PrinterTab(int column) {
    if (column_ > column) PrinterText("", Ending::LineEnd);
    if (column_ < column)
        PrinterText(std::string(static_cast<std::size_t>(column - column_), ' '), Ending::Stay);
}

void Printer::Finish() {
    if (buffer_.empty() && !sink_) return;
    if (!sink_) OpenSink();
    auto sink = std::move(sink_);  // a job that fails leaves no sink behind
    if (!buffer_.empty()) WriteBuffer(*sink);
    sink->Close();
}

}  // namespace tally

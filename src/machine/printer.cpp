// SPDX-License-Identifier: MIT
#include "machine/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "machine/cp437.h"
#include "machine/numbers_and_text.h"
#include "machine/visible_text.h"

namespace tally {

namespace {

// What is buffered before it goes to the destination.
constexpr std::size_t kFlushSize = 64 * 1024;
// How long one pause of a wait for the destination watches it before it looks at the keys.
constexpr int kPauseMilliseconds = 20;
constexpr double kKeyWatchSeconds = 0.03;

[[noreturn]] void PrinterFault(const std::string& reason, const std::string& destination) {
    throw ServiceError("Printer fault (" + VisibleText(destination) + "): " + reason);
}

}  // namespace

// A destination written without waiting: each call does what it can now and says so.
class PrinterSink {
  public:
    virtual ~PrinterSink() = default;
    // Bytes taken now, 0 when the destination takes nothing at the moment.
    virtual std::size_t TryWrite(const char* bytes, std::size_t size) = 0;
    // Ends the job; false while it is not over yet (a command still running), to be called again.
    virtual bool TryClose() = 0;
    // Ends the job at once, whatever state it is in, reporting nothing.
    virtual void Abandon() = 0;
    // What to watch for room to write, or -1.
    virtual int fd() const = 0;
    virtual const std::string& name() const = 0;
};

namespace {

// A file or a device. A FIFO that nobody reads yet cannot be opened without waiting: it is
// opened at a later try, once a reader has come.
class FileSink : public PrinterSink {
  public:
    explicit FileSink(std::string path) : path_(std::move(path)) { TryOpen(); }
    ~FileSink() override { Abandon(); }
    std::size_t TryWrite(const char* bytes, std::size_t size) override {
        if (fd_ < 0 && !TryOpen()) return 0;
        for (;;) {
            const ssize_t n = ::write(fd_, bytes, size);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
            if (errno == EPIPE) PrinterFault("the device stopped reading", path_);
            PrinterFault(std::strerror(errno), path_);
        }
    }
    bool TryClose() override {
        const int fd = fd_;
        fd_ = -1;
        if (fd >= 0 && ::close(fd) != 0) PrinterFault(std::strerror(errno), path_);
        return true;
    }
    void Abandon() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd() const override { return fd_; }
    const std::string& name() const override { return path_; }

  private:
    bool TryOpen() {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
        if (fd_ >= 0) return true;
        if (errno == ENXIO) return false;  // a FIFO without a reader
        PrinterFault(std::strerror(errno), path_);
    }

    std::string path_;
    int fd_ = -1;
};

// A spooler command that reads the listing on its standard input. Its output and errors go to
// a quiet place, so that they do not scribble over the screen. It runs in a process group of
// its own, so that a cancelled job can stop it and whatever it started.
class CommandSink : public PrinterSink {
  public:
    explicit CommandSink(std::string command) : name_("|" + command), command_(std::move(command)) {
        // A spooler that goes away must be a reported fault, not a silent end of the program.
        ::signal(SIGPIPE, SIG_IGN);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) PrinterFault(std::strerror(errno), name_);
        // The command's error output is kept aside, to be passed on if it fails.
        errors_ = ::memfd_create("tallybook-printer-errors", MFD_CLOEXEC);
        pid_ = ::fork();
        if (pid_ < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            PrinterFault(std::strerror(errno), name_);
        }
        if (pid_ == 0) {
            ::setpgid(0, 0);
            ::dup2(fds[0], 0);
            int quiet = ::open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                ::dup2(quiet, 1);
                ::dup2(errors_ >= 0 ? errors_ : quiet, 2);
            }
            ::signal(SIGPIPE, SIG_DFL);
            ::execl("/bin/sh", "sh", "-c", command_.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setpgid(pid_, pid_);  // also here, so that it holds before either side goes on
        ::close(fds[0]);
        fd_ = fds[1];
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~CommandSink() override {
        Abandon();
        if (errors_ >= 0) ::close(errors_);
    }
    std::size_t TryWrite(const char* bytes, std::size_t size) override {
        for (;;) {
            const ssize_t n = ::write(fd_, bytes, size);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
            if (errno != EPIPE) PrinterFault(std::strerror(errno), name_);
            // Reports a command that is missing or failed before the one that stopped reading.
            ::close(fd_);
            fd_ = -1;
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
            Report(status);
            PrinterFault("the printer command stopped reading", name_);
        }
    }
    bool TryClose() override {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
            // Watched for the command's end, where the kernel offers that.
            exitFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
        }
        if (pid_ < 0) return true;
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == 0) return false;
        if (done < 0) {
            if (errno == EINTR) return false;
            pid_ = -1;
            PrinterFault(std::strerror(errno), name_);
        }
        pid_ = -1;
        if (exitFd_ >= 0) ::close(exitFd_);
        exitFd_ = -1;
        Report(status);
        return true;
    }
    void Abandon() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (exitFd_ >= 0) ::close(exitFd_);
        exitFd_ = -1;
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGTERM);
        int status = 0;
        // A command that ignores SIGTERM gets a second, unrefusable one after a moment.
        for (int tries = 0; tries < 50; ++tries) {
            if (::waitpid(pid_, &status, WNOHANG) != 0) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(-pid_, SIGKILL);
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    int fd() const override { return fd_ >= 0 ? fd_ : exitFd_; }
    const std::string& name() const override { return name_; }

  private:
    void Report(int status) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
            PrinterFault("no such printer command (is a print spooler installed?)", name_);
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            const std::string said = ErrorOutput();
            PrinterFault(
                said.empty() ? "the printer command failed" : "the printer command failed: " + said,
                name_);
        }
    }
    // The first line of what the command wrote on its error output, its control codes escaped.
    std::string ErrorOutput() const {
        if (errors_ < 0) return "";
        char text[512];
        const ssize_t n = ::pread(errors_, text, sizeof text, 0);
        if (n <= 0) return "";
        std::string said(text, static_cast<std::size_t>(n));
        said = said.substr(0, said.find('\n'));
        while (!said.empty() && (said.back() == '\r' || said.back() == ' ')) said.pop_back();
        return VisibleText(said);
    }

    std::string name_;
    std::string command_;
    pid_t pid_ = -1;
    int fd_ = -1;
    int exitFd_ = -1;
    int errors_ = -1;
};

std::unique_ptr<PrinterSink> OpenPrinterSink(const std::string& destination) {
    if (!destination.empty() && destination[0] == '|') {
        return std::make_unique<CommandSink>(destination.substr(1));
    }
    return std::make_unique<FileSink>(destination);
}

// The listing in UTF-8: each code page 437 character as its glyph, the line ends as they are (no
// other control code is left in the text by then).
void ListingAsUtf8(const std::string& bytes, std::string& out) {
    out.clear();
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code < 0x80) {
            out += c;
        } else {
            AppendUtf8(out, Cp437ToUnicode(code));
        }
    }
}

}  // namespace

bool HasControlCode(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    if (size < 16) {
        for (std::size_t i = 0; i < size; ++i) {
            if (bytes[i] < 32 || bytes[i] == 127) return true;
        }
        return false;
    }
    // Sixteen bytes at a time in the compiler's vector form, the last sixteen overlapping the
    // run before them; a record's texts are looked at with one test at the end.
    typedef unsigned char Bytes16 __attribute__((vector_size(16)));
    Bytes16 found{};
    const auto look = [&](std::size_t at) {
        Bytes16 v;
        std::memcpy(&v, bytes + at, sizeof v);
        found |= reinterpret_cast<Bytes16>((v < 32) | (v == 127));
    };
    for (std::size_t at = 0; at + 16 <= size; at += 16) look(at);
    look(size - 16);
    std::uint64_t halves[2];
    std::memcpy(halves, &found, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

void BlankControlCodes(char* text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        if (code < 32 || code == 127) text[i] = ' ';
    }
}

std::string PrinterDestination() {
    const char* value = std::getenv("TALLYBOOK_PRINTER");
    return value && *value ? value : kDefaultPrinter;
}

std::optional<PrinterCharset> ParsePrinterCharset(const std::string& name) {
    const std::string upper = UpperCase(name);
    if (upper == "CP437") return PrinterCharset::Cp437;
    if (upper == "UTF-8" || upper == "UTF8") return PrinterCharset::Utf8;
    return std::nullopt;
}

std::optional<PrinterCharset> CharsetSetting() {
    const char* setting = std::getenv("TALLYBOOK_PRINTER_CHARSET");
    return setting ? ParsePrinterCharset(setting) : std::nullopt;
}

PrinterCharset DefaultCharset(const std::string& destination) {
    if (auto chosen = CharsetSetting()) return *chosen;
    return !destination.empty() && destination[0] == '|' ? PrinterCharset::Utf8
                                                         : PrinterCharset::Cp437;
}

Printer::Printer() = default;
Printer::~Printer() = default;

void Printer::WatchKeys(Clock& clock, std::function<bool(double)> keyWatch) {
    clock_ = &clock;
    keyWatch_ = std::move(keyWatch);
}

double Printer::Now() {
    if (clock_) return clock_->Seconds();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Printer::OpenSink() {
    const std::string destination = Destination();
    sinkCharset_ = charset_ ? *charset_ : DefaultCharset(destination);
    sink_ = OpenPrinterSink(destination);
}

void Printer::EndJob(bool cancelled) {
    const std::string name = sink_ ? sink_->name() : std::string();
    Cancel();
    if (cancelled) throw PrintCancelled{};
    throw PrinterStalled("Printer fault (" + VisibleText(name) +
                         "): Device timeout (nothing taken for " +
                         IntegerText(static_cast<long long>(stallLimit_)).substr(1) + " seconds)");
}

void Printer::Pause(int fd, double since) {
    bool ready = false;
    if (fd >= 0) {
        pollfd watched{fd, POLLOUT | POLLIN, 0};
        ready = ::poll(&watched, 1, kPauseMilliseconds) > 0;
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMilliseconds));
    }
    if (keyWatch_ && keyWatch_(ready ? 0 : kKeyWatchSeconds)) EndJob(true);
    if (!ready && Now() - since >= stallLimit_) EndJob(false);
}

void Printer::Deliver(const std::string& bytes) {
    std::size_t done = 0;
    double since = Now();
    while (done < bytes.size()) {
        std::size_t n;
        try {
            n = sink_->TryWrite(bytes.data() + done, bytes.size() - done);
        } catch (...) {
            sink_.reset();  // a job that fails leaves no sink behind
            buffer_.clear();
            throw;
        }
        if (n > 0) {
            done += n;
            since = Now();
        } else {
            Pause(sink_->fd(), since);
        }
    }
}

void Printer::WriteBuffer() {
    if (sinkCharset_ == PrinterCharset::Utf8) {
        ListingAsUtf8(buffer_, converted_);
        Deliver(converted_);
    } else {
        Deliver(buffer_);
    }
    buffer_.clear();
}

void Printer::FlushIfFull() {
    if (buffer_.capacity() < kFlushSize + 4096) buffer_.reserve(kFlushSize + 4096);
    if (buffer_.size() >= kFlushSize) {
        if (!sink_) OpenSink();
        WriteBuffer();
    }
}

void Printer::Append(std::string_view text) {
    // Every character of the text is printed, as on the screen. The codes that a printer takes
    // as commands (a form feed, a carriage return, an escape) go as spaces, so that a damaged
    // field can neither throw a page nor move the head away from the column counted here.
    const std::size_t at = buffer_.size();
    buffer_.append(text);
    if (HasControlCode(text)) BlankControlCodes(buffer_.data() + at, text.size());
    column_ += static_cast<int>(text.size());
}

void Printer::PrinterText(std::string_view text, Ending ending) {
    Append(text);
    if (ending == Ending::LineEnd) {
        buffer_.append("\r\n");
        column_ = 1;
    }
    FlushIfFull();
}

void Printer::PrinterNumber(long long value, Ending ending) {
    // The display form and the one space after every number.
    char text[kIntegerTextRoom + 1];
    const std::size_t length = IntegerTextTo(value, text);
    text[length] = ' ';
    PrinterText(std::string_view(text, length + 1), ending);
}

void Printer::PrinterNumber(float value, Ending ending) {
    std::string text = RealText(value);
    text += ' ';
    PrinterText(text, ending);
}

void Printer::PrinterLines(std::string_view lines) {
    buffer_.append(lines);
    column_ = 1;
    FlushIfFull();
}

void Printer::PrinterTab(int column) {
    if (column_ > column) PrinterText("", Ending::LineEnd);
    if (column_ < column) {
        buffer_.append(static_cast<std::size_t>(column - column_), ' ');
        column_ = column;
        FlushIfFull();
    }
}

void Printer::Cancel() {
    if (sink_) sink_->Abandon();
    sink_.reset();
    buffer_.clear();
    column_ = 1;
}

void Printer::Finish() {
    if (buffer_.empty() && !sink_) return;
    if (!sink_) OpenSink();
    if (!buffer_.empty()) WriteBuffer();
    const double since = Now();
    for (;;) {
        bool closed;
        try {
            closed = sink_->TryClose();
        } catch (...) {
            sink_.reset();
            throw;
        }
        if (closed) break;
        // A command that does not end once its input has: watched like a stalled write.
        Pause(sink_->fd(), since);
    }
    sink_.reset();
}

}  // namespace tally

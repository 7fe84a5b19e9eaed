// SPDX-License-Identifier: MIT
#include "terminal/ncurses_terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "machine/monochrome.h"
#include "machine/service_error.h"
#include "terminal/fault_restore.h"
#include "terminal/open_terminal.h"
#include "terminal/terminfo_probes.h"

namespace tally {

using SteadyClock = std::chrono::steady_clock;

namespace {

// The device status report request: "are you well?", answered CSI 0 n (the input decoder's
// Shown) once the terminal has acted on everything before it.
constexpr std::string_view kStatusRequest = "\x1b[5n";

}  // namespace

NcursesTerminal::NcursesTerminal(bool mouseWanted) {
    std::setlocale(LC_ALL, "");
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        throw ServiceError("Standard input and output must be a terminal");
    }

    // ncurses puts in its own handlers when it starts; the ones from before it are put back.
    signals_.KeepPrevious();
    const bool shellModesKept = KeepShellModes();
    screen_ = OpenCursesScreen();
    if (screen_ == nullptr) {
        const char* term = std::getenv("TERM");
        throw ServiceError(std::string("Cannot drive the terminal type \"") + (term ? term : "") +
                           "\"");
    }
    set_term(screen_);
    active_ = true;
    cbreak();  // keeps ISIG: Ctrl-C still raises SIGINT
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    typeahead(-1);  // input is read here, not by ncurses: never cut an update short for it
    colors_.SetUp();
    glyphs_ = ChooseGlyphs();
    canHideCursor_ = HasString("civis");
    answersStatus_ = TerminfoString("u7") == "\x1b[6n";
    cursorStyle_.SetUp();
    modes_ = ChooseModes();
    input_.SetUp();

    mouseAvailable_ = MouseOnTerminal(mouseWanted);
    MouseReporting(true);
    ProgramModes(true);

    signals_.Catch();
    input_.TakeOverSuspendKey(signals_);
    // What a fault writes: the terminal's own modes off, the normal screen and cursor back.
    if (shellModesKept) {
        std::string reset = std::string(kMouseOff) + modes_.off;
        for (const char* capability : {"sgr0", "cnorm", "rmcup"})
            reset += TerminfoString(capability);
        ArmFaultRestore(reset);
    }
}

NcursesTerminal::~NcursesTerminal() {
    Restore();
    signals_.Release();
    DisarmFaultRestore();
    if (screen_) delscreen(screen_);
}

void NcursesTerminal::DrawRow(const Screen& screen, int row) {
    cchar_t line[kColumns];
    for (int column = 0; column < kColumns; ++column) {
        const Cell& cell = screen.At(row, column + 1);
        // Colour numbers out of range (a colour file can hold anything) are folded in.
        const int fg = cell.fg & 15;
        const int bg = cell.bg & 7;
        std::uint8_t code = cell.ch;
        attr_t attrs = A_NORMAL;
        short pair = 0;
        switch (colors_.mode()) {
            case ColorPairs::Mode::Sixteen:
            case ColorPairs::Mode::Eight: {
                bool bold = false;
                pair = colors_.Pair(fg, bg, &bold);
                if (bold) attrs |= A_BOLD;
                break;
            }
            case ColorPairs::Mode::Mono: {
                const MonochromeLook look = LookWithoutColors(cell, screen.colorRoles());
                if (look.bold) attrs |= A_BOLD;
                if (look.reverse) attrs |= A_REVERSE;
                if (look.blank) code = ' ';
                break;
            }
        }
        if (glyphs_.alternate[code]) attrs |= A_ALTCHARSET;
        const wchar_t text[2] = {static_cast<wchar_t>(glyphs_.glyph[code]), L'\0'};
        setcchar(&line[column], text, attrs, pair, nullptr);
    }
    mvadd_wchnstr(top_ + row - 1, left_, line, kColumns);
}

void NcursesTerminal::DrawNotice() {
    static const char* const kLines[] = {"The terminal is too small.",
                                         "Please make it at least 80 x 24."};
    erase();
    const int top = std::max(0, LINES / 2 - 1);
    for (int i = 0; i < 2; ++i) {
        const int length = static_cast<int>(std::strlen(kLines[i]));
        const int column = std::max(0, (COLS - length) / 2);
        mvaddnstr(top + i, column, kLines[i], COLS - column);
    }
    curs_set(0);
    cursorMode_ = 0;
    refresh();
    noticeOnTerminal_ = true;
}

void NcursesTerminal::Present(const Screen& screen) {
    if (!active_ || suspended_) return;
    if (LINES < 24 || COLS < kColumns) {
        if (!noticeOnTerminal_) DrawNotice();
        shown_ = screen;
        shownOnTerminal_ = false;
        return;
    }
    // A larger terminal shows the screen in its middle; at 24 rows the last row, which the
    // program always leaves blank, is not shown.
    const int rows = std::min(kRows, LINES);
    const int top = (LINES - rows) / 2, left = (COLS - kColumns) / 2;
    bool fresh = !shownOnTerminal_ || noticeOnTerminal_ || top != top_ || left != left_;
    // Without colours the roles decide how every cell looks.
    if (!fresh && colors_.mode() == ColorPairs::Mode::Mono)
        fresh = screen.colorRoles() != shown_->colorRoles();
    top_ = top;
    left_ = left;
    if (fresh) erase();  // also blanks what lies around 80 x 25 on a larger terminal
    noticeOnTerminal_ = false;
    bool changed = fresh;
    for (int row = 1; row <= rows; ++row) {
        bool same = !fresh;
        for (int column = 1; same && column <= kColumns; ++column) {
            same = screen.At(row, column) == shown_->At(row, column);
        }
        if (!same) {
            DrawRow(screen, row);
            changed = true;
        }
    }

    const Cursor& cursor = screen.cursor();
    const bool onScreen =
        cursor.row >= 1 && cursor.row <= rows && cursor.column >= 1 && cursor.column <= kColumns;
    // Scan lines 7 to 8 are the ordinary underline cursor; a taller one is the block.
    const int mode = !cursor.visible || !onScreen ? 0 : cursor.startLine < 6 ? 2 : 1;
    if (mode == 0 && !canHideCursor_) {
        // A terminal that cannot hide its cursor (vt100) gets it out of the way, in the corner.
        move(top_ + rows - 1, left_ + kColumns - 1);
    } else if (onScreen) {
        move(top_ + cursor.row - 1, left_ + cursor.column - 1);
    }
    const bool moved =
        fresh || cursor.row != shown_->cursor().row || cursor.column != shown_->cursor().column;
    if (mode != 0 && (moved || mode != cursorMode_)) changed = true;
    // Hidden before the drawing, shown after it, so that it never flickers across the screen.
    if (mode == 0 && cursorMode_ != 0) {
        if (!canHideCursor_) changed = true;  // the refresh parks it
        curs_set(0);
        cursorMode_ = 0;
    }
    if (changed) refresh();
    if (mode != 0 && mode != cursorMode_) {
        if (curs_set(mode) == ERR && mode == 2) curs_set(1);
        cursorMode_ = mode;
        SendToTerminal(cursorStyle_.Set(mode));
    }
    shown_ = screen;
    shownOnTerminal_ = true;
}

bool NcursesTerminal::AskWhenShown() {
    if (!active_ || suspended_ || !answersStatus_) return false;
    // Present has flushed what ncurses had to send: the question comes after all of it.
    SendToTerminal(kStatusRequest);
    return true;
}

void NcursesTerminal::ProgramModes(bool on) {
    if (on == programModes_) return;
    SendToTerminal(on ? modes_.on : modes_.off);
    programModes_ = on;
}

void NcursesTerminal::SendToTerminal(std::string_view bytes) {
    // Straight to the terminal: ncurses holds nothing back between its updates, while putp
    // would leave the bytes in stdout's buffer until some later flush.
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void NcursesTerminal::FollowTerminalSize() {
    struct winsize size {};
    if ((::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ||
         ::ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0) &&
        size.ws_row > 0 && size.ws_col > 0 && (size.ws_row != LINES || size.ws_col != COLS)) {
        resize_term(size.ws_row, size.ws_col);
    }
    clearok(curscr, TRUE);
    shownOnTerminal_ = false;
    noticeOnTerminal_ = false;
}

void NcursesTerminal::MouseReporting(bool on) {
    if (!mouseAvailable_ || on == mouseOn_) return;
    SendToTerminal(on ? kMouseOn : kMouseOff);
    mouseOn_ = on;
}

std::optional<InputEvent> NcursesTerminal::ReadEvent(double timeoutSeconds, bool /*sleeping*/) {
    if (!active_) End(1);
    const bool forever = timeoutSeconds < 0;
    const auto deadline =
        forever ? SteadyClock::time_point::max()
                : SteadyClock::now() +
                      std::chrono::duration_cast<SteadyClock::duration>(
                          std::chrono::duration<double>(std::min(timeoutSeconds, 1e7)));
    const sigset_t handled = CaughtSignals::Set();
    bool lookedAtInput = false;
    for (;;) {
        // The signals stay blocked from the look at their flags until ppoll waits, so that
        // none can slip in between and leave the wait asleep.
        sigset_t waiting;
        sigprocmask(SIG_BLOCK, &handled, &waiting);
        auto unblock = [&] { sigprocmask(SIG_SETMASK, &waiting, nullptr); };
        if (gEndSignal != 0) {
            unblock();
            End(128 + gEndSignal);
        }
        if (gStopRequested != 0) {
            gStopRequested = 0;
            unblock();
            StopForJobControl();
            return InputEvent{InputEvent::Type::Resize, {}, {}};
        }
        if (gResized != 0) {
            gResized = 0;
            unblock();
            FollowTerminalSize();
            if (shown_) {
                const Screen again = *shown_;
                Present(again);
            }
            return InputEvent{InputEvent::Type::Resize, {}, {}};
        }
        if (std::optional<InputEvent> event = input_.Next()) {
            unblock();
            if (event->type == InputEvent::Type::Mouse) {
                // Positions count from the screen's corner, wherever it sits in the terminal.
                event->mouse.column -= left_;
                event->mouse.row -= top_;
            }
            return event;
        }
        const auto now = SteadyClock::now();
        auto until = deadline;
        if (input_.Held()) {
            const std::optional<SteadyClock::time_point> settleBy = input_.Settle(now);
            if (!settleBy) {
                unblock();
                continue;
            }
            until = *settleBy;
        } else if (!forever && now >= deadline) {
            // Past the deadline (at once, for a timeout of 0) the terminal is still looked at
            // once, so that a caller asking what has been typed meanwhile gets it.
            if (lookedAtInput) {
                unblock();
                return std::nullopt;
            }
            until = now;
        }
        lookedAtInput = true;
        timespec wait{};
        timespec* waitFor = nullptr;
        if (until != SteadyClock::time_point::max()) {
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - now);
            wait.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
            wait.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
            waitFor = &wait;
        }
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::ppoll(&input, 1, waitFor, &waiting);
        const int pollError = errno;
        unblock();
        if (ready < 0) {
            if (pollError == EINTR || pollError == EAGAIN) continue;
            End(1);
        }
        if (ready == 0) continue;
        switch (input_.ReadFromTerminal()) {
            case TerminalInput::Read::SuspendKey:
                gStopRequested = 1;
                continue;
            case TerminalInput::Read::Bytes:
            case TerminalInput::Read::Again:
                continue;
            case TerminalInput::Read::Gone:
                break;
        }
        TerminalGone();
    }
}

// The whole process group stops, as full-screen programs do it: started from a script
// (sh -c 'tallybook; ...'), the shell that waits for the program must stop with it, or the job
// control shell would see a job that runs while the program sleeps, and never continue it.
void NcursesTerminal::StopForJobControl() {
    gContinued = 0;
    // If the shell took the terminal back before it was restored, restoring it stopped the
    // group already (SIGTTOU), and fg has continued it: no second stop.
    LendTerminal(false);
    if (gContinued == 0) {
        struct sigaction standard {
        }, ours{};
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        sigaction(SIGTSTP, &standard, &ours);
        ::kill(0, SIGTSTP);  // stops here until the shell continues the group
        sigaction(SIGTSTP, &ours, nullptr);
    }
    Resume();
    if (shown_) {
        const Screen again = *shown_;
        Present(again);
    }
}

void NcursesTerminal::Suspend() {
    LendTerminal(true);
}

void NcursesTerminal::LendTerminal(bool leavePicture) {
    if (!active_ || suspended_) return;
    MouseReporting(false);
    ProgramModes(false);
    SendToTerminal(cursorStyle_.Reset());
    // No def_prog_mode here: the program's modes are the ones set up at the start, and after a
    // Ctrl-Z from a script the shell may already have put its own modes back on the terminal,
    // which would then be taken for the program's when it is continued.
    endwin();
    TerminalHeld(false);
    suspended_ = true;
    if (leavePicture && shown_) LeavePicture(*shown_);
}

// On the PC the child carries on in the program's one screen, below what the program printed
// ("Type EXIT to return"). endwin went back to the terminal's normal screen, so the last
// picture is copied there as plain text, with the cursor where the program had it.
void NcursesTerminal::LeavePicture(const Screen& screen) {
    const char* clear = tigetstr("clear");
    const char* cup = tigetstr("cup");
    if (!HasString("clear") || !HasString("cup")) return;
    const int rows = std::min(kRows, LINES);
    const int width = std::min(kColumns, COLS);
    int lastRow = 0;
    std::vector<std::string> texts(static_cast<std::size_t>(rows) + 1);
    for (int row = 1; row <= rows; ++row) {
        std::string& line = texts[static_cast<std::size_t>(row)];
        int end = 0;  // width up to the last one with something to see
        for (int column = 1; column <= width; ++column) {
            const std::uint8_t code = screen.At(row, column).ch;
            if (code != ' ' && code != 0 && code != 255) end = column;
        }
        std::mbstate_t state{};
        for (int column = 1; column <= end; ++column) {
            const std::uint8_t code = screen.At(row, column).ch;
            char bytes[MB_LEN_MAX];
            const std::size_t n =
                glyphs_.alternate[code]
                    ? static_cast<std::size_t>(-1)
                    : std::wcrtomb(bytes, static_cast<wchar_t>(glyphs_.glyph[code]), &state);
            if (n == static_cast<std::size_t>(-1)) {
                line += '?';
                state = {};
            } else {
                line.append(bytes, n);
            }
        }
        if (end > 0) lastRow = row;
    }
    putp(clear);
    for (int row = 1; row <= lastRow; ++row) {
        std::fputs(texts[static_cast<std::size_t>(row)].c_str(), stdout);
        if (row < lastRow) std::fputs("\r\n", stdout);
    }
    const Cursor& cursor = screen.cursor();
    const int row = std::clamp(cursor.row, 1, std::max(1, rows));
    const int column = std::clamp(cursor.column, 1, std::max(1, width));
    putp(tiparm(cup, row - 1, column - 1));
    std::fflush(stdout);
}

void NcursesTerminal::Resume() {
    if (!active_ || !suspended_) return;
    reset_prog_mode();
    TerminalHeld(true);
    suspended_ = false;
    // Whatever was typed for the child, or is left over from it, is not for the program.
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    input_.Clear();
    // A Ctrl-Z or a resize meant for the child has been dealt with, or was not ours.
    gStopRequested = 0;
    gResized = 0;
    MouseReporting(true);
    ProgramModes(true);
    FollowTerminalSize();  // the size may have changed meanwhile; forces the full repaint
    cursorMode_ = -1;
}

void NcursesTerminal::Restore() {
    if (!active_) return;
    if (!suspended_) {
        MouseReporting(false);
        ProgramModes(false);
        SendToTerminal(cursorStyle_.Reset());
        endwin();
        TerminalHeld(false);
        // A normal end leaves its farewell on the normal screen, above the shell's prompt.
        if (pictureAtExit_ && shown_) LeavePicture(*shown_);
    }
    active_ = false;
    suspended_ = false;
}

// End of input or a read error: the terminal's window was closed or its line dropped. That is
// a hangup whether or not the kernel's SIGHUP has come yet (it often comes after the read
// fails), and it ends the program as SIGHUP does; a terminating signal already noted wins.
void NcursesTerminal::TerminalGone() {
    End(128 + (gEndSignal != 0 ? static_cast<int>(gEndSignal) : SIGHUP));
}

void NcursesTerminal::End(int status) {
    Restore();
    throw ProgramEnded{status};
}

}  // namespace tally

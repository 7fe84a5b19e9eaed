// SPDX-License-Identifier: MIT
#include "terminal/terminal_input.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "machine/escape_wait.h"
#include "terminal/signal_notes.h"
#include "terminal/terminfo_keys.h"

namespace tally {

namespace {

// Bytes that come closer together than this belong to one keystroke (ESC and a key: Alt).
constexpr auto kAtOnce = std::chrono::milliseconds(10);

}  // namespace

void TerminalInput::SetUp() {
    decoder_ = InputDecoder(TerminfoKeyBindings());
    escapeWait_ = EscapeWait(std::getenv("ESCDELAY"));
}

// Ctrl-Z is taken from the terminal: left to it, the terminal stops the whole job at once, and
// a shell that started the program (sh -c 'tallybook; ...') stops with it, before the program
// has put the terminal back. The job control shell then takes the terminal, says "Stopped" and
// shows its prompt on the program's screen, and the program, leaving that screen a moment
// later, takes the prompt away with it: the user sees no stop and no prompt. Read as a key
// instead, Ctrl-Z stops the program only once the terminal is the shell's again.
void TerminalInput::TakeOverSuspendKey(const CaughtSignals& signals) {
    // Where stopping was turned off before the program, there is nothing to take over.
    if (signals.WasIgnored(SIGTSTP)) return;
    termios modes{};
    if (::tcgetattr(STDIN_FILENO, &modes) != 0 || modes.c_cc[VSUSP] == _POSIX_VDISABLE) return;
    const int key = modes.c_cc[VSUSP];
    modes.c_cc[VSUSP] = _POSIX_VDISABLE;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &modes) != 0) return;
    suspendByte_ = key;
    def_prog_mode();  // the program's modes, put back by every Resume; endwin restores the key
}

std::optional<TerminalInput::Clock::time_point> TerminalInput::Settle(Clock::time_point now) {
    // A held sequence is settled before anything else, even past the caller's deadline.
    Clock::time_point until = lastByte_ + escapeWait_;
    if (now >= until) {
        decoder_.Timeout();
        return std::nullopt;
    }
    // A terminal sends one key's bytes in one write; a moment's gap after an ESC says the next
    // key is not Alt with it (tmux and screen pass a held Esc on late).
    if (!shortPauseTold_) {
        const auto moment = lastByte_ + kAtOnce;
        if (now >= moment) {
            shortPauseTold_ = true;
            decoder_.ShortPause();
        } else {
            until = std::min(until, moment);
        }
    }
    return until;
}

TerminalInput::Read TerminalInput::ReadFromTerminal() {
    char bytes[4096];
    const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
        std::size_t size = static_cast<std::size_t>(n);
        const bool suspendKey = DropSuspendKeys(bytes, size);
        decoder_.Feed(std::string_view(bytes, size));
        lastByte_ = Clock::now();
        shortPauseTold_ = false;
        return suspendKey ? Read::SuspendKey : Read::Bytes;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return Read::Again;
    return Read::Gone;
}

// Takes the suspend characters out of what was read; whether there was one.
bool TerminalInput::DropSuspendKeys(char* bytes, std::size_t& size) const {
    if (suspendByte_ < 0) return false;
    const char key = static_cast<char>(suspendByte_);
    char* end = std::remove(bytes, bytes + size, key);
    const bool found = end != bytes + size;
    size = static_cast<std::size_t>(end - bytes);
    return found;
}

}  // namespace tally

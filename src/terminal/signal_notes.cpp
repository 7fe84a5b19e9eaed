// SPDX-License-Identifier: MIT
#include "terminal/signal_notes.h"

#include <iterator>

namespace tally {

// The handlers only store a number in a flag; the terminal's code acts on it later, outside signal
// context. One table of signals drives saving, catching, restoring and the blocking mask, and
// previous_ matches it index by index. KeepPrevious has to run first, since Catch, Release and
// WasIgnored all read what it saved.
volatile std::sig_atomic_t gEndSignal = 0;
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gStopRequested = 0;
volatile std::sig_atomic_t gContinued = 0;

namespace {

// Ctrl-\ (SIGQUIT), the user signals, the timers and the resource limits as well as TERM, HUP
// and INT; then the resize and the job control signals.
constexpr int kHandledSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                                   SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL,
                                   SIGPWR,  SIGWINCH,  SIGTSTP, SIGCONT};

// A later signal overwrites an earlier one still waiting, and the exit status follows the last:
// SIGTERM, 15, gives 128 + 15 = 143.
void OnEndSignal(int signal) {
    gEndSignal = signal;
}
void OnResize(int) {
    gResized = 1;
}
void OnStop(int) {
    gStopRequested = 1;
}
void OnContinue(int) {
    gContinued = 1;
}

void Install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a signal must wake the wait in ppoll
    sigaction(signal, &action, nullptr);
}

}  // namespace

// Were the table longer than kCount, its last signals would be blocked by Set but never caught or
// restored.
static_assert(std::size(kHandledSignals) == 16);

void CaughtSignals::KeepPrevious() {
    for (std::size_t i = 0; i < kCount; ++i) sigaction(kHandledSignals[i], nullptr, &previous_[i]);
}

void CaughtSignals::Catch() {
    // gContinued is not cleared here: StopForJobControl does that itself before each stop.
    gEndSignal = 0;
    gResized = 0;
    gStopRequested = 0;
    for (std::size_t i = 0; i < kCount; ++i) {
        if (previous_[i].sa_handler == SIG_IGN) continue;
        const int signal = kHandledSignals[i];
        Install(signal, signal == SIGWINCH  ? OnResize
                        : signal == SIGTSTP ? OnStop
                        : signal == SIGCONT ? OnContinue
                                            : OnEndSignal);
    }
}

void CaughtSignals::Release() {
    for (std::size_t i = 0; i < kCount; ++i) sigaction(kHandledSignals[i], &previous_[i], nullptr);
}

bool CaughtSignals::WasIgnored(int signal) const {
    for (std::size_t i = 0; i < kCount; ++i) {
        if (kHandledSignals[i] == signal) return previous_[i].sa_handler == SIG_IGN;
    }
    // A signal outside the table was never saved and counts as not ignored.
    return false;
}

sigset_t CaughtSignals::Set() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kHandledSignals) sigaddset(&set, signal);
    return set;
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "terminal/fault_restore.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iterator>

namespace tally {

namespace {

// A signal's index here is also its index in `previous`, so the two are always walked together.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

struct FaultRestore {
    struct sigaction previous[std::size(kFaultSignals)];
    termios shellModes;
    volatile std::sig_atomic_t held;  // the program's modes and screen are on the terminal
    bool armed;
    char reset[512];
    std::size_t resetLength;
};
FaultRestore gFault{};

void OnFault(int signal) {
    if (gFault.held != 0) {
        // Cleared first, so that another fault during the write or tcsetattr does not start the
        // restore again.
        gFault.held = 0;
        [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, gFault.reset, gFault.resetLength);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &gFault.shellModes);
    }
    // The signal stays blocked while this handler runs, so the earlier action is back before the
    // raised one is delivered.
    for (std::size_t i = 0; i < std::size(kFaultSignals); ++i) {
        if (kFaultSignals[i] == signal) sigaction(signal, &gFault.previous[i], nullptr);
    }
    ::raise(signal);  // delivered once this handler returns; a fault comes again by itself
}

}  // namespace

bool KeepShellModes() {
    return ::tcgetattr(STDIN_FILENO, &gFault.shellModes) == 0;
}

bool ArmFaultRestore(std::string_view reset) {
    // The length is kept apart and no terminator is stored, so exactly 512 bytes still fit; 513
    // change nothing.
    if (reset.size() > sizeof gFault.reset) return false;
    std::memcpy(gFault.reset, reset.data(), reset.size());
    gFault.resetLength = reset.size();
    for (std::size_t i = 0; i < std::size(kFaultSignals); ++i) {
        sigaction(kFaultSignals[i], nullptr, &gFault.previous[i]);
        // A signal ignored at the start stays ignored.
        if (gFault.previous[i].sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnFault;
        sigemptyset(&action.sa_mask);
        sigaction(kFaultSignals[i], &action, nullptr);
    }
    gFault.armed = true;
    // Set last, once the bytes and their length are ready: a fault during the loop above goes to
    // its earlier action without writing.
    gFault.held = 1;
    return true;
}

void TerminalHeld(bool held) {
    // Before arming or after disarming, even true leaves this 0.
    gFault.held = held && gFault.armed ? 1 : 0;
}

void DisarmFaultRestore() {
    if (!gFault.armed) return;
    gFault.held = 0;
    gFault.armed = false;
    for (std::size_t i = 0; i < std::size(kFaultSignals); ++i)
        sigaction(kFaultSignals[i], &gFault.previous[i], nullptr);
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// The signals the terminal catches, and the notes their handlers leave: a handler can reach
// nothing but these flags, and only the terminal reads them, between two steps of the program.
#include <signal.h>

#include <csignal>
#include <cstddef>

namespace tally {

extern volatile std::sig_atomic_t gEndSignal;      // the terminating signal, or 0
extern volatile std::sig_atomic_t gResized;        // SIGWINCH
extern volatile std::sig_atomic_t gStopRequested;  // SIGTSTP, or a Ctrl-Z read as a key
extern volatile std::sig_atomic_t gContinued;      // SIGCONT

// Every signal whose default is to end the program without a fault of its own, and the job
// control ones: the handlers of those that the program had before it took them over.
class CaughtSignals {
  public:
    // Notes the handlers as they are now (before ncurses puts in its own).
    void KeepPrevious();
    // Clears the notes and installs the note-taking handlers; a signal ignored from the start
    // (nohup, a background job) stays ignored.
    void Catch();
    // The handlers from before Catch back.
    void Release();
    // Whether the signal was ignored when the program started.
    bool WasIgnored(int signal) const;
    // The set of them, blocked while the flags are looked at.
    static sigset_t Set();

  private:
    static constexpr std::size_t kCount = 16;
    struct sigaction previous_[kCount] {};
};

}  // namespace tally

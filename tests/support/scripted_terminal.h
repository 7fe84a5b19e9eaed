// SPDX-License-Identifier: MIT
#pragma once
// A terminal that plays a script of keys, mouse reports and pauses. A script that runs dry
// while the program waits for the user ends the run with ScriptExhausted, so no test can hang;
// or, with endSignal set, as that terminating signal ends it on the real terminal.
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/terminal.h"
#include "support/test_clock.h"

namespace tally::test {

struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("the key script ran dry") {}
};

class ScriptedTerminal : public Terminal {
  public:
    explicit ScriptedTerminal(TestClock& clock) : clock_(clock) {}

    // One key string (a character, or NUL and a scan code).
    ScriptedTerminal& Key(const std::string& key);
    // Each character of the text as a key of its own.
    ScriptedTerminal& Type(const std::string& text);
    // Each entry: an extended key (NUL first) goes in whole, any other text is typed.
    ScriptedTerminal& Keys(const std::vector<std::string>& entries);
    // Text the terminal marks as pasted, as the decoder hands it on (code page 437, its line
    // breaks already spaces).
    ScriptedTerminal& Paste(const std::string& text);
    ScriptedTerminal& Mouse(MouseReport report);
    ScriptedTerminal& Click(int row, int column, int button = 0);  // rows and columns from 1
    ScriptedTerminal& MoveMouse(int row, int column);
    // The terminal becomes too small, so that a notice covers the screen, or large enough
    // again; each comes to the program as a resize.
    ScriptedTerminal& TooSmall();
    ScriptedTerminal& LargeEnough();
    // Time passes with no input.
    ScriptedTerminal& Wait(double seconds);
    // The terminal's answer to AskWhenShown: it shows what was presented before the question.
    ScriptedTerminal& Answer();
    bool Empty() const { return steps_.empty(); }

    void Present(const Screen& screen) override {
        ++presents;
        if (onPresent) onPresent(screen);
    }
    std::optional<InputEvent> ReadEvent(double timeoutSeconds, bool sleeping) override;
    bool ScreenCovered() override { return covered_; }
    // Counts the question; the answer comes where the script has it.
    bool AskWhenShown() override {
        ++questions;
        return canBeAsked;
    }
    bool MouseAvailable() override { return mouseAvailable; }
    void Suspend() override { ++suspends; }
    void Resume() override { ++resumes; }
    void LeavePictureOnExit() override { pictureLeft = true; }
    void Restore() override { ++restores; }

    bool mouseAvailable = false;
    // Whether AskWhenShown says the terminal was asked; a terminal that never answers is one
    // whose script has no Answer.
    bool canBeAsked = true;
    // Called with the screen at every Present, for a test that watches what a long operation
    // shows while it works.
    std::function<void(const Screen&)> onPresent;
    // A signal (SIGTERM, SIGHUP) that arrives once the script has run dry and the program waits
    // for the user: the terminal is restored and ProgramEnded{128 + signal} thrown, as the real
    // terminal's handler leaves a note and the next wait acts on it. 0 for none.
    int endSignal = 0;
    int presents = 0, suspends = 0, resumes = 0, restores = 0, questions = 0;
    bool pictureLeft = false;

  private:
    struct Step {
        bool isWait = false;
        int cover = -1;  // a resize: 1 too small, 0 large enough
        double seconds = 0;
        InputEvent event;
    };
    TestClock& clock_;
    std::deque<Step> steps_;
    bool covered_ = false;
};

}  // namespace tally::test

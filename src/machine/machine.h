// SPDX-License-Identifier: MIT
#pragma once
// The machine services the program stands on: the console (a screen model), the keyboard, the
// clock and its periodic event, the files, the printer and the command processor.
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "machine/clock.h"
#include "machine/files.h"
#include "machine/printer.h"
#include "machine/screen.h"
#include "machine/terminal.h"
#include "mouse/mouse_driver.h"

namespace tally {

// What the user typed or pasted: a key string, or the text of a paste (code page 437).
struct Typed {
    std::string text;
    bool pasted = false;
};

// What Machine::WaitUntilShown learnt from the terminal.
struct ShownAnswer {
    bool shown = false;      // the terminal said in time that it shows the screen
    bool escUnseen = false;  // an Esc was among the keys typed before that, which were dropped
};

class Machine {
  public:
    // How long WaitUntilShown waits for the terminal's answer before it takes the keys as they
    // come. Generous: over a slow link the answer waits behind everything written before it.
    static constexpr double kShownWaitSeconds = 10;

    Machine(Terminal& terminal, Clock& clock, MouseDriver& mouseDriver);

    Screen screen;
    FileTable files;
    Printer printer;
    Terminal& terminal;
    Clock& clock;
    MouseDriver& mouseDriver;
    // What runs the command processor; tests may put another in its place.
    std::function<int()> commandProcessor;

    // The next waiting key string, or "". When nothing at all is waiting, the program sleeps on
    // the terminal until input arrives or the periodic event is due, and then answers as a poll
    // would at that moment.
    std::string PollKey();
    // As PollKey, but a paste comes as one entry of text, where PollKey passes over it: only
    // the field editor takes pasted text.
    Typed PollTyped();
    // One character; an extended key gives NUL now and its scan code at the next call.
    std::string WaitKeyChar();
    // Returns after that many seconds or at a key press, whichever comes first; the key stays.
    void Sleep(double seconds);

    void StartPeriodicEvent(double intervalSeconds, std::function<void()> procedure);

    std::string TimeText();
    std::string DateText();

    // Waits up to that many seconds for input and says whether Esc was pressed (taking it and
    // the keys before it); other keys stay for later. The printer watches the keys with it.
    bool EscapeWithin(double seconds);

    // Takes every key typed so far, without waiting, and throws them all away; whether Esc was
    // among them. A long operation calls it, so that keys typed meanwhile do not act afterwards.
    bool DiscardTypedKeys();

    // Presents the screen and waits until the terminal says it shows it. The keys typed until
    // then, and those still waiting, were typed before the user could see it: they are dropped,
    // and the answer says whether an Esc was among them. A terminal that cannot be asked, that
    // left an earlier question unanswered (its late answer would pass for this one's), or that
    // does not answer within kShownWaitSeconds changes nothing: the keys stay, to act as ever.
    ShownAnswer WaitUntilShown();

    void RunCommandProcessor();
    [[noreturn]] void EndProgram();

  private:
    // Runs the periodic procedure when its time has come; between two steps of the program.
    void RunDueEvent();
    // Waits for one input event (or the timeout); key strings and pastes queue up, mouse
    // reports go to the driver. False on timeout.
    bool WaitForInput(double timeoutSeconds, bool sleeping);
    double SecondsUntilEvent();
    // Drops the keys read but not taken; whether an Esc was among them.
    bool DropPendingKeys();

    std::deque<Typed> pendingKeys_;
    std::optional<char> keptScanCode_;
    std::function<void()> periodic_;
    double interval_ = 0;
    double nextDue_ = 0;
    bool inEvent_ = false;
    int answersOwed_ = 0;  // questions put by WaitUntilShown that the terminal has not answered
};

}  // namespace tally

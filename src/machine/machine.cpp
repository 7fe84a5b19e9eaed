// SPDX-License-Identifier: MIT
#include "machine/machine.h"

#include <algorithm>

#include "machine/command_processor.h"
#include "machine/key_codes.h"
#include "machine/service_error.h"

namespace tally {

namespace {

// An Esc that was typed, not one inside a paste.
bool IsTypedEsc(const Typed& typed) {
    return !typed.pasted && typed.text == keys::kEsc;
}

}  // namespace

Machine::Machine(Terminal& t, Clock& c, MouseDriver& m)
    : terminal(t), clock(c), mouseDriver(m), commandProcessor(RunSystemCommandProcessor) {
    // The callback holds `this`, so the Machine must stay at the same address for as long as the
    // printer may call it.
    printer.WatchKeys(clock, [this](double seconds) { return EscapeWithin(seconds); });
}

// Makes a single wait, so any event, a mouse report included, can end it before the time is up.
// The whole queue is then searched, which lets an Esc typed earlier count as well.
bool Machine::EscapeWithin(double seconds) {
    WaitForInput(seconds, true);
    const auto esc = std::find_if(pendingKeys_.begin(), pendingKeys_.end(), IsTypedEsc);
    if (esc == pendingKeys_.end()) return false;
    // The Esc goes along with what was before it: from x, Esc, y only y remains.
    pendingKeys_.erase(pendingKeys_.begin(), esc + 1);
    return true;
}

bool Machine::DiscardTypedKeys() {
    // With a timeout of zero this reads on until nothing is ready. Mouse reports met on the way
    // still reach the driver.
    while (WaitForInput(0, true)) {
    }
    return DropPendingKeys();
}

bool Machine::DropPendingKeys() {
    const bool esc = std::any_of(pendingKeys_.begin(), pendingKeys_.end(), IsTypedEsc);
    pendingKeys_.clear();
    // WaitKeyChar may have handed out the NUL of an extended key already. Its scan code has to go
    // too, or the next call would return half of a dropped key.
    keptScanCode_.reset();
    return esc;
}

// Replaces any earlier procedure, and the first run is due one whole interval from now. The
// interval must be above zero, since RunDueEvent adds it until the due time lies ahead.
void Machine::StartPeriodicEvent(double intervalSeconds, std::function<void()> procedure) {
    periodic_ = std::move(procedure);
    interval_ = intervalSeconds;
    nextDue_ = clock.Seconds() + intervalSeconds;
}

double Machine::SecondsUntilEvent() {
    if (!periodic_) return -1;
    // An overdue event gives 0, never a negative number, because callers read a negative number as
    // "no event".
    return std::max(0.0, nextDue_ - clock.Seconds());
}

void Machine::RunDueEvent() {
    // The procedure may itself poll for keys, which leads back here; inEvent_ keeps it from being
    // started inside itself.
    if (!periodic_ || inEvent_) return;
    double now = clock.Seconds();
    if (now < nextDue_) return;
    // Intervals missed while the terminal was lent out are not made up one by one.
    while (nextDue_ <= now) nextDue_ += interval_;
    inEvent_ = true;
    try {
        periodic_();
    } catch (...) {
        // EndProgram leaves by an exception, perhaps from within the procedure. Left set, the flag
        // would stop every later event.
        inEvent_ = false;
        throw;
    }
    inEvent_ = false;
}

// True means only that some event was read, not that a key is waiting: a resize, an answer or a
// click gives true as well. Callers look at pendingKeys_ for themselves.
bool Machine::WaitForInput(double timeoutSeconds, bool sleeping) {
    terminal.Present(screen);
    std::optional<InputEvent> event = terminal.ReadEvent(timeoutSeconds, sleeping);
    if (!event) return false;
    // The terminal's answer, wherever it comes, is no input of the user's.
    if (event->type == InputEvent::Type::Shown) {
        // The count stays at zero when an answer comes that nobody is waiting for.
        if (answersOwed_ > 0) --answersOwed_;
        return true;
    }
    // Keys and clicks behind the notice of a too small terminal are read and dropped.
    if (event->type != InputEvent::Type::Resize && terminal.ScreenCovered()) return true;
    switch (event->type) {
        case InputEvent::Type::Key:
            pendingKeys_.push_back({event->key, false});
            break;
        case InputEvent::Type::Paste:
            pendingKeys_.push_back({event->key, true});
            break;
        case InputEvent::Type::Mouse:
            mouseDriver.Feed(event->mouse);
            break;
        case InputEvent::Type::Resize:
        case InputEvent::Type::Shown:
            break;
    }
    return true;
}

ShownAnswer Machine::WaitUntilShown() {
    if (answersOwed_ > 0) return {};
    terminal.Present(screen);
    if (!terminal.AskWhenShown()) return {};
    // Stays counted when the wait times out. WaitForInput takes it off when the late answer
    // arrives, and until then no new question is put.
    ++answersOwed_;
    const double deadline = clock.Seconds() + kShownWaitSeconds;
    while (answersOwed_ > 0) {
        RunDueEvent();
        const double left = deadline - clock.Seconds();
        if (left <= 0) return {};
        const double untilEvent = SecondsUntilEvent();
        // Sleeps to the nearer of the two moments: with 10 seconds left and an event due in 0.4,
        // it wakes after 0.4, runs the event and waits on.
        WaitForInput(untilEvent < 0 ? left : std::min(left, untilEvent), true);
    }
    return {true, DropPendingKeys()};
}

// Looks for a due event before and after the wait: before, so that a full queue cannot hold it up,
// and after, because its coming due may be what ended the wait. The text is empty when no key
// came.
Typed Machine::PollTyped() {
    RunDueEvent();
    if (pendingKeys_.empty()) {
        WaitForInput(SecondsUntilEvent(), false);
        RunDueEvent();
    }
    if (pendingKeys_.empty()) return {};
    Typed typed = std::move(pendingKeys_.front());
    pendingKeys_.pop_front();
    return typed;
}

std::string Machine::PollKey() {
    // A paste outside a field is meant for nothing there: no key of it acts.
    Typed typed = PollTyped();
    return typed.pasted ? "" : std::move(typed.text);
}

// An extended key takes two calls: Up gives NUL first, then the character 72 from keptScanCode_.
std::string Machine::WaitKeyChar() {
    if (keptScanCode_) {
        char scan = *keptScanCode_;
        keptScanCode_.reset();
        return std::string(1, scan);
    }
    for (;;) {
        std::string key = PollKey();
        if (key.empty()) continue;
        if (key.size() == 2 && key[0] == '\0') {
            keptScanCode_ = key[1];
            return std::string(1, '\0');
        }
        return key.substr(0, 1);
    }
}

// The deadline is fixed at the start, so events that wake the loop early do not lengthen the
// sleep. A key already waiting ends it at once.
void Machine::Sleep(double seconds) {
    double deadline = clock.Seconds() + seconds;
    for (;;) {
        RunDueEvent();
        if (!pendingKeys_.empty()) return;
        double left = deadline - clock.Seconds();
        if (left <= 0) return;
        double untilEvent = SecondsUntilEvent();
        WaitForInput(untilEvent < 0 ? left : std::min(left, untilEvent), true);
    }
}

std::string Machine::TimeText() {
    return tally::TimeText(clock.Now());
}

std::string Machine::DateText() {
    return tally::DateText(clock.Now());
}

void Machine::RunCommandProcessor() {
    terminal.Suspend();
    try {
        commandProcessor();
    } catch (...) {
        // Resumed on this path too, so that an exception does not leave the terminal suspended.
        terminal.Resume();
        throw;
    }
    terminal.Resume();
    // What was typed for the shell, or left over, is not for the program.
    pendingKeys_.clear();
    keptScanCode_.reset();
}

// The files are closed and the last screen presented before the exception starts to unwind the
// callers. RunDueEvent and RunCommandProcessor pass it on after tidying up.
void Machine::EndProgram() {
    files.CloseAll();
    terminal.Present(screen);
    terminal.LeavePictureOnExit();
    throw ProgramEnded{0};
}

}  // namespace tally

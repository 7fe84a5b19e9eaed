// SPDX-License-Identifier: MIT
#include "support/scripted_terminal.h"

#include "machine/service_error.h"

namespace tally::test {

// Builds a queue of steps through chainable calls and plays it back to a program one read at a
// time. Input steps are handed over at the head of the queue without moving the clock; pauses move
// the test clock instead and yield no event. Steps may be added between reads, since playback only
// takes from the front.
ScriptedTerminal& ScriptedTerminal::Key(const std::string& key) {
    steps_.push_back(Step{false, -1, 0, InputEvent::Key(key)});
    return *this;
}

ScriptedTerminal& ScriptedTerminal::Type(const std::string& text) {
    for (char c : text) Key(std::string(1, c));
    return *this;
}

ScriptedTerminal& ScriptedTerminal::Keys(const std::vector<std::string>& entries) {
    for (const auto& entry : entries) {
        // Index 0 of an empty string also reads as NUL, so without the first test an empty entry
        // would be queued as a key instead of typing nothing.
        if (!entry.empty() && entry[0] == '\0') {
            Key(entry);
        } else {
            Type(entry);
        }
    }
    return *this;
}

ScriptedTerminal& ScriptedTerminal::Paste(const std::string& text) {
    steps_.push_back(Step{false, -1, 0, InputEvent::Paste(text)});
    return *this;
}

ScriptedTerminal& ScriptedTerminal::Mouse(MouseReport report) {
    steps_.push_back(Step{false, -1, 0, InputEvent::Mouse(report)});
    return *this;
}

ScriptedTerminal& ScriptedTerminal::Click(int row, int column, int button) {
    // Reports count from 0: Click(1, 1) presses and releases at column 0, row 0.
    Mouse({column - 1, row - 1, MouseReport::Kind::Press, button});
    return Mouse({column - 1, row - 1, MouseReport::Kind::Release, button});
}

ScriptedTerminal& ScriptedTerminal::MoveMouse(int row, int column) {
    return Mouse({column - 1, row - 1, MouseReport::Kind::Motion, -1});
}

ScriptedTerminal& ScriptedTerminal::TooSmall() {
    steps_.push_back(Step{false, 1, 0, InputEvent{InputEvent::Type::Resize, {}, {}}});
    return *this;
}

ScriptedTerminal& ScriptedTerminal::LargeEnough() {
    steps_.push_back(Step{false, 0, 0, InputEvent{InputEvent::Type::Resize, {}, {}}});
    return *this;
}

ScriptedTerminal& ScriptedTerminal::Wait(double seconds) {
    steps_.push_back(Step{true, -1, seconds, {}});
    return *this;
}

ScriptedTerminal& ScriptedTerminal::Answer() {
    steps_.push_back(Step{false, -1, 0, InputEvent::Shown()});
    return *this;
}

std::optional<InputEvent> ScriptedTerminal::ReadEvent(double timeoutSeconds, bool sleeping) {
    if (steps_.empty()) {
        // A sleeping read is not ended by the signal; for SIGTERM (15) a waiting one throws 143.
        if (endSignal != 0 && !sleeping) {
            Restore();
            throw ProgramEnded{128 + endSignal};
        }
        if (sleeping && timeoutSeconds >= 0) {
            clock_.Advance(timeoutSeconds);
            return std::nullopt;
        }
        throw ScriptExhausted();
    }
    Step& step = steps_.front();
    if (step.isWait) {
        // A pause may span several reads: Wait(5) read with timeout 2 advances 2 and leaves 3. A
        // negative timeout takes the whole remainder.
        if (timeoutSeconds >= 0 && timeoutSeconds < step.seconds) {
            clock_.Advance(timeoutSeconds);
            step.seconds -= timeoutSeconds;
        } else {
            clock_.Advance(step.seconds);
            steps_.pop_front();
        }
        return std::nullopt;
    }
    // Copied first, because pop_front destroys what step refers to.
    InputEvent event = step.event;
    // A cover of -1 leaves the covered state as it was.
    if (step.cover >= 0) covered_ = step.cover == 1;
    steps_.pop_front();
    return event;
}

}  // namespace tally::test

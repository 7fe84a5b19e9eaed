// SPDX-License-Identifier: MIT
#pragma once
// What the program needs of a terminal: present the screen model, hand over input as key strings
// and mouse reports, say when it has shown what was presented, lend itself to a child process,
// and be left as it was found.
#include <optional>
#include <string>

#include "machine/screen.h"
#include "mouse/mouse_report.h"

namespace tally {

struct InputEvent {
    // A paste is text the terminal marked as pasted: code page 437 characters, never a key.
    // Shown is the terminal's answer to AskWhenShown, never a key: everything presented before
    // the question is on its screen.
    enum class Type { Key, Mouse, Resize, Paste, Shown };
    Type type = Type::Key;
    std::string key;  // one character, or NUL and a scan code; a paste's text
    MouseReport mouse;

    static InputEvent Key(std::string k) { return InputEvent{Type::Key, std::move(k), {}}; }
    static InputEvent Paste(std::string text) {
        return InputEvent{Type::Paste, std::move(text), {}};
    }
    static InputEvent Mouse(MouseReport m) { return InputEvent{Type::Mouse, {}, m}; }
    static InputEvent Shown() { return InputEvent{Type::Shown, {}, {}}; }
    bool operator==(const InputEvent&) const = default;
};

class Terminal {
  public:
    virtual ~Terminal() = default;
    // Shows the screen model as it stands.
    virtual void Present(const Screen& screen) = 0;
    // The next input event, waiting at most timeoutSeconds (negative: no limit). `sleeping` says
    // the program is in a timed pause rather than waiting for the user.
    virtual std::optional<InputEvent> ReadEvent(double timeoutSeconds, bool sleeping) = 0;
    // Whether a notice covers the screen, the terminal being too small to show it: what the
    // user types or clicks meanwhile is meant for nothing they can see.
    virtual bool ScreenCovered() = 0;
    // Asks the terminal to say when it has shown everything presented so far. Over a slow link
    // that is long after it was written; the answer comes as a Shown event, in order with what
    // the user types, so that a key before it was typed before the user could see the screen.
    // False where this terminal cannot be asked: no answer will come.
    virtual bool AskWhenShown() = 0;
    // Whether this terminal can report the mouse.
    virtual bool MouseAvailable() = 0;
    // Hands the terminal to a child process, and takes it back afterwards.
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    // The program ends normally: the last picture stays on the terminal when it is restored
    // (the farewell, which on the PC stood on the one screen there was).
    virtual void LeavePictureOnExit() = 0;
    // Leaves the terminal as it was found; safe to call more than once.
    virtual void Restore() = 0;
};

}  // namespace tally

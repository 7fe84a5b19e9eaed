// SPDX-License-Identifier: MIT
#pragma once
// A terminal with no screen and no keyboard: nothing is shown and no key ever comes. What runs a
// procedure of the program without a terminal (the command line's listing) stands on it.
#include "machine/terminal.h"

namespace tally {

class NullTerminal : public Terminal {
  public:
    void Present(const Screen&) override {}
    std::optional<InputEvent> ReadEvent(double, bool) override { return std::nullopt; }
    bool ScreenCovered() override { return false; }
    bool AskWhenShown() override { return false; }
    bool MouseAvailable() override { return false; }
    void Suspend() override {}
    void Resume() override {}
    void LeavePictureOnExit() override {}
    void Restore() override {}
};

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "app/credits.h"

#include "app/main_screen.h"
#include "kit/box.h"
#include "kit/console.h"
#include "machine/numbers_and_text.h"

namespace tally {

namespace {
// Centred in the box's 25 inner columns, 30 to 54.
void PrintCentred(Kit& k, int row, const std::string& text) {
    // An odd spare column falls on the right: 22 characters leave 3, so the text starts at column
    // 31. Text longer than 25 would run over the border.
    const int column = 30 + (25 - static_cast<int>(text.size())) / 2;
    PrintAt(k, row, column, text);
}
}  // namespace

void ShowCredits(Kit& k) {
    SetNormalColors(k);
    ClearScreen(k);
    HideCursor(k);  // from the first screen on, no cursor where nothing is typed
    DrawBox(k, 10, 29, 15, 55, 1);
    PrintCentred(k, 13, "Your software, counted");
    PrintCentred(k, 14, "Press any key");
    // Set only now, so that the title row alone is highlighted.
    SetHighlightColors(k);
    const std::string title = std::string(" ") + kTitle + " ";
    // Padded to 25 columns so that the highlight fills the row up to the border.
    PrintAt(k, 11, 30, title + RepeatChar(25 - static_cast<int>(title.size()), ' '));
    WaitKeyOrClick(k);
}

void WaitKeyOrClick(Kit& k) {
    const bool mouse = k.mouse.mousePresent != 0;
    // Drops earlier clicks, which would otherwise end the wait at once.
    if (mouse) MouseClearClicks(k.mouse);
    for (;;) {
        const std::string key = PollKey(k);
        if (mouse) {
            // Both buttons report through the same field, so it is tested after each call.
            MouseReleaseInfo(k.mouse, 0);
            if (k.mouse.mouseReleases > 0) return;
            MouseReleaseInfo(k.mouse, 1);
            if (k.mouse.mouseReleases > 0) return;
        }
        if (!key.empty()) return;
    }
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "app/main_screen.h"

#include "kit/box.h"
#include "kit/console.h"
#include "machine/numbers_and_text.h"

namespace tally {

void DrawMainScreen(Kit& k) {
    ConsoleReset(k);
    SetNormalColors(k);
    ClearScreen(k);
    DrawBox(k, 1, 1, 24, 80, 1);
    PrintAt(k, 2, 20, kTitle);
    // One end character, 78 in between and another end character make 80 columns, so the row meets
    // the frame at columns 1 and 80.
    PrintAt(k, 22, 1, "\xCC" + RepeatChar(78, '\xCD') + "\xB9");
    PrintAt(k, 23, 3, "<Enter=Continue>");
    PrintAt(k, 23, 20, "<Esc=Cancel>");
    ShowCollectionName(k);
    SetNormalColors(k);
    PrintAt(k, 2, 3, ClockText(k));
    PrintAt(k, 2, 68, k.machine.DateText());
}

// Works on the first five characters, hours and minutes. "13:05" has 12 taken off its hour and
// gets pm, "12:05" stays 12 with pm, and "00:05" stays 00 with am.
std::string ClockText(Kit& k) {
    const std::string time = k.machine.TimeText().substr(0, 5);
    std::string hourText = Trim(time.substr(0, 2));
    const std::string minuteText = Trim(time.substr(3, 2));
    const double hour = RoundHalfEven(TextValue(hourText));
    if (hour > 12) hourText = IntegerText(static_cast<long long>(hour) - 12);
    const std::string suffix = hour > 11 && hour < 24 ? " pm " : " am ";
    return hourText + ":" + minuteText + suffix;
}

// The rows and columns must stay those of DrawMainScreen, or the old clock and date would remain
// beside the new.
void RefreshClock(Kit& k) {
    SetNormalColors(k);
    Locate(k, 2, 3, 0);
    PrintText(k, ClockText(k), Ending::LineEnd);
    Locate(k, 2, 68, 0);
    PrintText(k, k.machine.DateText(), Ending::LineEnd);
}

}  // namespace tally

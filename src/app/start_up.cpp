// SPDX-License-Identifier: MIT
#include "app/start_up.h"

#include "app/credits.h"
#include "app/main_menu.h"
#include "app/main_screen.h"
#include "storage/color_file.h"

namespace tally {

void RunTallybook(Program& p) {
    p.machine.StartPeriodicEvent(60, [&p] { RefreshClock(p); });
    MouseReset(p.mouse);
    MouseHide(p.mouse);
    // The colours are loaded before ShowCredits and DrawMainScreen, so that the first screens can
    // already be drawn in the stored scheme.
    p.colors = LoadColors(p);
    ShowCredits(p);
    DrawMainScreen(p);
    MainMenu(p);
}

}  // namespace tally

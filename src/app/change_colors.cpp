// SPDX-License-Identifier: MIT
#include "app/change_colors.h"

#include "app/main_screen.h"
#include "kit/box.h"
#include "storage/color_file.h"

namespace tally {

const Menu<const SchemeRow*>& ColorMenu() {
    static const Menu<const SchemeRow*> menu = [] {
        Menu<const SchemeRow*> m{.title = "Change Colors",
                                 .top = 9,
                                 .left = 30,
                                 .right = 50,
                                 .titleColumn = 34,
                                 .items = {}};
        // The items keep the addresses of the table's rows, so the loop must bind by reference; a
        // pointer to a per-pass copy would dangle.
        for (const SchemeRow& row : kColorSchemes)
            m.items.push_back({std::string(" ") + row.name, &row});
        m.items.push_back({" Exit to Main Menu ", nullptr});
        return m;
    }();
    return menu;
}

void ChangeColors(Program& p) {
    for (;;) {
        ShowKeyHints(p);
        const MenuAnswer<const SchemeRow*> answer = RunMenu(p, ColorMenu());
        // Leaves on a cancel or on the exit item, whose choice is null. This has to come before
        // the choice is dereferenced below.
        if (answer.cancelled() || answer.Is(nullptr)) break;
        // F1 chooses no scheme, and the one in force is written and shown again.
        if (answer.item > 0) p.colors = answer.choice->colors;
        // Written before the redraw, so each choice is stored even if another follows at once.
        PutColors(p, p.colors);
        DrawMainScreen(p);
    }
}

}  // namespace tally

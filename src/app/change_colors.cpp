#include "app/change_colors.h"

#include "app/main_screen.h"
#include "kit/box.h"
#include "kit/console.h"
#include "storage/collection_file.h"
#include "storage/color_file.h"

namespace tally {

namespace {
constexpr ColorScheme kSchemes[4] = {
    {7, 0, 0, 7},    // Monochrome
    {15, 1, 0, 3},   // White over Blue
    {14, 1, 15, 5},  // Yellow over Blue
    {15, 0, 15, 1},  // White over Black
};
}  // namespace

void ChangeColors(Program& p) {
    for (;;) {
        ShowKeyHints(p);
        DrawBox(p, 9, 30, 17, 50, 1);
        PrintAt(p, 10, 34, "Change Colors");
        const std::string choice = RunMenu(p, p.colorMenuItems, 12, 31, 16, 49);
        if (IsItem(choice, p.colorMenuItems, ColorItem::ExitToMainMenu) || choice.empty()) break;
        for (int i = 0; i < 4; ++i) {
            if (choice == p.colorMenuItems[static_cast<std::size_t>(i)]) p.colors = kSchemes[i];
        }
        PutColors(p, p.colors);
        DrawMainScreen(p);
    }
}

}  // namespace tally

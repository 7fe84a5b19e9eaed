// SPDX-License-Identifier: MIT
#pragma once
// The selection widget behind every menu (a highlight bar moved with Up and Down or the mouse),
// and the menu a screen shows with it: a description of its box, title and items, each item
// standing for a value of the caller's choosing.
#include <string>
#include <vector>

#include "kit/kit.h"

namespace tally {

// A menu's items, item 1 first. The widget fits them to its region's width in place.
using MenuItems = std::vector<std::string>;

// What the widget returns besides an item's number (from 1): a cancel (Esc, the right button)
// or F1, which no menu acts on beyond drawing itself again.
inline constexpr int kMenuCancelled = 0;
inline constexpr int kMenuF1 = -1;

// The widget in the given colours: the chosen item's number, kMenuCancelled or kMenuF1.
int RunMenu(Kit& k, MenuItems& items, int top, int left, int bottom, int right, int normalFg,
            int normalBg, int highlightFg, int highlightBg);
// The same in the colours of the current scheme, as every menu of the program runs it.
int RunMenu(Kit& k, MenuItems& items, int top, int left, int bottom, int right);

template <typename Choice>
struct MenuEntry {
    std::string text;
    Choice choice;
};

// A menu as its screen shows it: a double-line box from row `top`, columns left to right, the
// title at titleColumn on the row below the top and the items one a row from the third row below
// the top. The box ends on the row after the last item, so it grows with the items.
template <typename Choice>
struct Menu {
    std::string title;
    int top, left, right, titleColumn;
    std::vector<MenuEntry<Choice>> items;
};

// The rows and columns a menu's items take, for the widget and for whoever clicks on them.
struct MenuRegion {
    int top, left, bottom, right;
};
MenuRegion ItemRegion(int top, int left, int right, int itemCount);
template <typename Choice>
MenuRegion RegionOf(const Menu<Choice>& menu) {
    return ItemRegion(menu.top, menu.left, menu.right, static_cast<int>(menu.items.size()));
}

// How a menu ended: `item` is the chosen item's number, kMenuCancelled or kMenuF1.
template <typename Choice>
struct MenuAnswer {
    int item = kMenuCancelled;
    Choice choice{};
    bool Is(const Choice& c) const { return item > 0 && choice == c; }
    bool cancelled() const { return item == kMenuCancelled; }
};

// Draws the box and title and runs the widget over the texts; the widget's answer.
int RunMenuBox(Kit& k, const std::string& title, int top, int left, int right, int titleColumn,
               MenuItems& texts);

// Draws the menu over whatever the screen holds (callers repaint the work area first) and runs
// it; the value the chosen item stands for.
template <typename Choice>
MenuAnswer<Choice> RunMenu(Kit& k, const Menu<Choice>& menu) {
    MenuItems texts;
    texts.reserve(menu.items.size());
    for (const MenuEntry<Choice>& entry : menu.items) texts.push_back(entry.text);
    MenuAnswer<Choice> answer;
    answer.item =
        RunMenuBox(k, menu.title, menu.top, menu.left, menu.right, menu.titleColumn, texts);
    if (answer.item > 0)
        answer.choice = menu.items[static_cast<std::size_t>(answer.item - 1)].choice;
    return answer;
}

}  // namespace tally

#pragma once
// The selection widget behind every menu: a highlight bar moved with Up and Down or the mouse.
#include <string>
#include <type_traits>
#include <vector>

#include "kit/kit.h"

namespace tally {

// A menu's items, item 1 first. RunMenu fits them to its region's width in place.
using MenuItems = std::vector<std::string>;

// Returns the chosen item as stored (width-adjusted), "" on cancel, "(F1)" for F1.
std::string RunMenu(Kit& k, MenuItems& items, int top, int left, int bottom, int right,
                    int normalFg, int normalBg, int highlightFg, int highlightBg);

// Whether a menu's result is item n (from 1) of its list, as RunMenu stored it.
inline bool IsItem(const std::string& choice, const MenuItems& items, int item) {
    return item >= 1 && item <= static_cast<int>(items.size()) &&
           choice == items[static_cast<std::size_t>(item - 1)];
}

// The same, for a menu whose items are named by an enum.
template <typename Item>
requires std::is_enum_v<Item>
bool IsItem(const std::string& choice, const MenuItems& items, Item item) {
    return IsItem(choice, items, static_cast<int>(item));
}

// RunMenu in the colours of the current scheme, as every menu of the program runs it.
std::string RunMenu(Kit& k, MenuItems& items, int top, int left, int bottom, int right);

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "kit/menu.h"

#include "kit/box.h"
#include "kit/console.h"
#include "machine/numbers_and_text.h"

namespace tally {

namespace {
std::int16_t Units(int cells) {
    // Mouse positions count 8 units to a cell from 0, while rows and columns count from 1: row 5
    // starts at Units(4) = 32.
    return static_cast<std::int16_t>(cells * 8);
}
}  // namespace

int RunMenu(Kit& k, MenuItems& items, int top, int left, int bottom, int right, int normalFg,
            int normalBg, int highlightFg, int highlightBg) {
    const bool mouse = k.mouse.mousePresent != 0;
    if (mouse) {
        MouseSetPosition(k.mouse, Units(top - 1), Units(left - 1));
        MouseSetXRange(k.mouse, Units(left - 1), Units(right - 1));
        MouseSetYRange(k.mouse, Units(top - 1), Units(bottom - 1));
        MouseClearClicks(k.mouse);
    }

    const std::size_t width = static_cast<std::size_t>(right - left + 1);
    // The caller's own strings are padded, so that each item fills the region's width and the
    // highlight shows as a full bar.
    for (std::string& item : items) item = PadTo(item, width);
    const int count = static_cast<int>(items.size());
    // An item index that a caller's region does not cover shows nothing and chooses nothing (it
    // ends the menu as a cancel does).
    auto itemAt = [&](int index) -> const std::string& {
        static const std::string none;
        return index >= 1 && index <= count ? items[static_cast<std::size_t>(index - 1)] : none;
    };
    auto chosen = [&](int index) { return index >= 1 && index <= count ? index : kMenuCancelled; };

    SetColors(k, normalFg, normalBg);
    for (int row = top; row <= bottom; ++row) {
        Locate(k, row, left, 0);
        PrintText(k, itemAt(row - top + 1), Ending::LineEnd);
    }

    // The item number and its screen row move together, and the previous pair remembers which bar
    // to repaint. On the first pass both pairs are equal, so item 1 is painted normal and then
    // highlighted.
    int current = 1, currentRow = top;
    int previous = 1, previousRow = top;
    bool redraw = true;
    int result = kMenuCancelled;
    for (;;) {
        if (redraw) {
            // The old bar goes back to normal before the new one is painted; in the other order
            // the first pass would leave no item highlighted.
            SetColors(k, normalFg, normalBg);
            Locate(k, previousRow, left, 0);
            PrintText(k, itemAt(previous), Ending::LineEnd);
            SetColors(k, highlightFg, highlightBg);
            Locate(k, currentRow, left, 0);
            PrintText(k, itemAt(current), Ending::LineEnd);
            previousRow = currentRow;
            previous = current;
            redraw = false;
        }
        if (mouse) {
            // The right button is looked at before the left, so a release of it cancels even when
            // both were released.
            MouseReleaseInfo(k.mouse, 1);
            if (k.mouse.mouseReleases > 0) {
                result = kMenuCancelled;
                break;
            }
            MouseReleaseInfo(k.mouse, 0);
            // Copied out because the calls that follow work on the same mouse state.
            const int leftReleases = k.mouse.mouseReleases;
            const int releaseX = k.mouse.mouseReleaseX, releaseY = k.mouse.mouseReleaseY;
            MousePoll(k.mouse);
            // Turns mouse units back into a screen row: a mouseY of 32 gives 40 / 8 = row 5.
            const int pointerRow = static_cast<int>(RoundHalfEven((k.mouse.mouseY + 8) / 8.0));
            // The PC driver kept the pointer on the menu; a terminal's pointer goes anywhere, and
            // a click off the item rows (a stray one, or one to focus the window) chooses nothing.
            const bool onItems = releaseY >= Units(top - 1) && releaseY < Units(bottom) &&
                                 releaseX >= Units(left - 1) && releaseX < Units(right);
            if (leftReleases > 0 && onItems) {
                result = chosen(pointerRow - top + 1);
                break;
            }
            MouseMotion(k.mouse);
            // Without vertical motion the bar stays where the keys put it, even if the pointer
            // rests on another row.
            if (k.mouse.mouseMotionY != 0 && pointerRow != currentRow) {
                currentRow = pointerRow;
                current = pointerRow - top + 1;
                redraw = true;
                // Goes round to repaint the bar before a key is read.
                continue;
            }
        }
        const std::string key = PollKey(k);
        if (key.empty()) continue;
        if (key == keys::kUp) {
            if (currentRow > top) {
                --currentRow;
                --current;
            } else {
                // Up on the first row wraps to the last. Row and item are set separately, so they
                // agree only when the region has one row for each item, as ItemRegion makes it.
                currentRow = bottom;
                current = count;
            }
            redraw = true;
        } else if (key == keys::kDown) {
            if (currentRow < bottom) {
                ++currentRow;
                ++current;
            } else {
                currentRow = top;
                current = 1;
            }
            redraw = true;
        } else if (key == keys::kEnter) {
            // An index outside the items, possible after the pointer left them, ends as a cancel.
            result = chosen(current);
            break;
        } else if (key == keys::kEsc) {
            result = kMenuCancelled;
            break;
        } else if (key == keys::kF1) {
            result = kMenuF1;
            break;
        }
    }
    // The highlight colours were set last by the redraw, so the caller would otherwise go on
    // printing in them.
    SetColors(k, normalFg, normalBg);
    return result;
}

int RunMenu(Kit& k, MenuItems& items, int top, int left, int bottom, int right) {
    return RunMenu(k, items, top, left, bottom, right, k.colors.normalFg, k.colors.normalBg,
                   k.colors.highlightFg, k.colors.highlightBg);
}

MenuRegion ItemRegion(int top, int left, int right, int itemCount) {
    // Skips the top line, the title and the separator, and stays inside the side lines: top 5,
    // left 10, right 40 and 4 items give rows 8 to 11 and columns 11 to 39.
    return {top + 3, left + 1, top + 2 + itemCount, right - 1};
}

int RunMenuBox(Kit& k, const std::string& title, int top, int left, int right, int titleColumn,
               MenuItems& texts) {
    const MenuRegion r = ItemRegion(top, left, right, static_cast<int>(texts.size()));
    // The bottom line goes one row below the last item, so the box's height follows from the
    // number of texts.
    DrawBox(k, top, left, r.bottom + 1, right, 1);
    PrintAt(k, top + 1, titleColumn, title);
    return RunMenu(k, texts, r.top, r.left, r.bottom, r.right);
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "kit/field_editor.h"

#include <algorithm>

#include "kit/console.h"

namespace tally {

std::string EditField(Kit& k, const std::string& initial, int row, int column, int width, int fg,
                      int bg, int cursorStart, int cursorStop) {
    std::string text = initial;
    // An initial text of 12 characters in a field of 8 is painted over 12 cells, so that
    // shortening it also wipes the cells beyond the field.
    const int paintWidth = std::max(width, static_cast<int>(initial.size()));
    auto length = [&] { return static_cast<int>(text.size()); };
    // Editing starts with the cursor just after the last character. From here on c stays between
    // column and column + length(), which keeps the string positions below valid.
    int c = column + length();
    // Cleared at the start because Enter does not set it; an old Esc would otherwise look like a
    // cancel.
    k.lastKey = "";

    // The cursor shows only while a field is edited: HideCursor on every way out.
    auto placeCursor = [&] { Locate(k, row, c, 1, cursorStart, cursorStop); };
    auto paint = [&] {
        Locate(k, row, column);
        // The spaces after the text erase what a deletion leaves on the screen.
        PrintText(
            k,
            text + std::string(static_cast<std::size_t>(std::max(0, paintWidth - length())), ' '),
            Ending::Stay);
    };

    SetColors(k, fg, bg);
    Locate(k, row, column, 1, cursorStart, cursorStop);
    paint();
    placeCursor();

    for (;;) {
        Typed typed;
        while (typed.text.empty()) {
            typed = PollTyped(k);
            // Colours and cursor are set again after each poll, also when nothing was typed.
            SetColors(k, fg, bg);
            placeCursor();
        }
        const int at = c - column;  // characters left of the cursor
        if (typed.pasted) {
            // Pasted text goes in at the cursor as far as the field has room; none of it is a
            // key, so a pasted line break never ends the edit.
            std::string room;
            for (char ch : typed.text) {
                // Room counts what is already in the field: 6 characters in a field of 8 take the
                // first 2 printable ones pasted.
                if (length() + static_cast<int>(room.size()) >= width) break;
                // The cast matters where char is signed: bytes from 128 up would be negative there
                // and be dropped as control characters.
                if (static_cast<unsigned char>(ch) >= 32) room += ch;
            }
            text.insert(static_cast<std::size_t>(at), room);
            c += static_cast<int>(room.size());
            paint();
            placeCursor();
            continue;
        }
        const std::string& key = typed.text;
        // The loop above ends only with a non-empty text, so there is a first character to read.
        const auto code = static_cast<unsigned char>(key[0]);
        if (key == keys::kEnter) {
            HideCursor(k);
            return text;
        } else if (key.size() == 1 && code >= 32 && length() < width) {
            text.insert(static_cast<std::size_t>(at), 1, key[0]);
            ++c;
            Locate(k, row, column);
            // The text has only grown, so it covers its old cells and needs no padding.
            PrintText(k, text, Ending::Stay);
            placeCursor();
        } else if (key == keys::kBackspace && c > column) {
            text.erase(static_cast<std::size_t>(at - 1), 1);
            --c;
            paint();
            placeCursor();
        } else if (key == keys::kDel && at < length()) {
            text.erase(static_cast<std::size_t>(at), 1);
            paint();
            placeCursor();
        } else if (key == keys::kRight && at < length()) {
            ++c;
            placeCursor();
        } else if (key == keys::kLeft && c > column) {
            --c;
            placeCursor();
        } else if (key == keys::kHome && c != column) {
            c = column;
            placeCursor();
        } else if (key == keys::kEnd && at != length()) {
            c = column + length();
            placeCursor();
        } else if (key == keys::kEsc || key == keys::kUp || key == keys::kDown) {
            // The edited text is returned even after Esc; the caller has to look at lastKey to
            // tell a cancel from an accepted value.
            k.lastKey = key;
            HideCursor(k);
            return text;
        }
    }
}

std::string EditField(Kit& k, const std::string& text, int row, int column, int width) {
    return EditField(k, text, row, column, width, k.colors.highlightFg, k.colors.highlightBg, 7, 8);
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "kit/box.h"

#include "kit/console.h"
#include "machine/numbers_and_text.h"

namespace tally {

namespace {
struct FrameChars {
    char topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical, teeLeft, teeRight;
};
constexpr FrameChars kSingle{'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3', '\xC3', '\xB4'};
constexpr FrameChars kDouble{'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA', '\xCC', '\xB9'};
constexpr char kLightShade = '\xB0';
constexpr char kMediumShade = '\xB1';
}  // namespace

void DrawBox(Kit& k, int top, int left, int bottom, int right, int style) {
    const FrameChars& f = style == 1 ? kDouble : kSingle;
    // The cells between the two side columns: left 25 and right 55 give 29.
    const int run = right - left - 1;
    const std::string line = RepeatChar(run, f.horizontal);

    PrintAt(k, top, left, f.topLeft + line + f.topRight);
    PrintAt(k, top + 1, left, std::string(1, f.vertical));
    PrintAt(k, top + 1, right, std::string(1, f.vertical));
    PrintAt(k, top + 2, left, f.teeLeft + line + f.teeRight);
    PrintAt(k, bottom, left, f.bottomLeft + line + f.bottomRight);
    for (int row = top + 3; row <= bottom - 1; ++row) {
        PrintAt(k, row, left, std::string(1, f.vertical));
        PrintAt(k, row, right, std::string(1, f.vertical));
    }
    // The title row is blanked here, so a title has to be printed after the box is drawn.
    PrintAt(k, top + 1, left + 1, RepeatChar(run, ' '));
    // The shadow falls two cells to the right, starting one row below the top, and one row under
    // the box, starting one column in. A box that reaches column 80 has no room for it and gets
    // none.
    if (right < 80) {
        for (int row = top + 1; row <= bottom + 1; ++row) {
            PrintAt(k, row, right + 1, RepeatChar(2, kLightShade));
        }
        PrintAt(k, bottom + 1, left + 1, RepeatChar(right - left + 1, kLightShade));
    }
    // Clears whatever the body covers; for a box from row 8 to row 12 that is row 11 alone, below
    // the separator on row 10.
    for (int row = top + 3; row <= bottom - 1; ++row) {
        PrintAt(k, row, left + 1, RepeatChar(run, ' '));
    }
}

void ShowKeyHints(Kit& k) {
    SetNormalColors(k);
    for (int row = 4; row <= 21; ++row) PrintAt(k, row, 2, RepeatChar(78, kMediumShade));
    PrintAt(k, 23, 3, "<Enter=Continue> <Esc=Cancel>           ");
    ShowCollectionName(k);
    // ShowCollectionName leaves the highlight colours set, so the normal ones are put back for the
    // caller.
    SetNormalColors(k);
}

void ShowCollectionName(Kit& k) {
    SetHighlightColors(k);
    PrintAt(
        k, 23, 43,
        " " + k.collectionName + RepeatChar(35 - static_cast<int>(k.collectionName.size()), ' '));
}

void ShowNoRecords(Kit& k) {
    DrawBox(k, 8, 25, 12, 55, 1);
    PrintAt(k, 9, 36, "No Records");
    PrintAt(k, 11, 28, "Press any key to continue");
    // The key only dismisses the message; its value is dropped.
    WaitKeyChar(k);
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "machine/screen.h"

#include <algorithm>

#include "machine/cp437.h"

namespace tally {

Screen::Screen() {
    ClearScreen();
}

void Screen::ConsoleReset() {
    // Text mode 80 x 25 with a window of all 25 rows is the only mode this console has; a reset
    // puts the ordinary cursor back.
    cursor_.startLine = 7;
    cursor_.stopLine = 8;
    ++generation_;
}

void Screen::SetColors(std::int16_t fg, std::int16_t bg) {
    fg_ = fg;
    bg_ = bg;
}

void Screen::Locate(int row, int column, std::optional<int> cursorVisible,
                    std::optional<int> startLine, std::optional<int> stopLine) {
    cursor_.row = std::clamp(row, 1, kRows);
    cursor_.column = std::clamp(column, 1, kColumns);
    if (cursorVisible) cursor_.visible = *cursorVisible != 0;
    if (startLine) cursor_.startLine = *startLine;
    if (stopLine) cursor_.stopLine = *stopLine;
    ++generation_;
}

void Screen::ScrollUp() {
    std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
    cells_[kRows - 1].fill(Cell{' ', fg_, bg_});
}

void Screen::NewLine() {
    cursor_.column = 1;
    if (cursor_.row == kRows) {
        ScrollUp();
    } else {
        ++cursor_.row;
    }
}

void Screen::PrintText(const std::string& text, Ending ending) {
    for (unsigned char c : text) {
        if (cursor_.column > kColumns) NewLine();
        cells_[cursor_.row - 1][cursor_.column - 1] = Cell{c, fg_, bg_};
        ++cursor_.column;
    }
    if (ending == Ending::LineEnd) {
        NewLine();
    } else if (cursor_.column > kColumns) {
        // The console wraps once the last column is written; on the last row the cursor waits in
        // the last column instead of scrolling the screen for text that ended there.
        if (cursor_.row < kRows) {
            NewLine();
        } else {
            cursor_.column = kColumns;
        }
    }
    ++generation_;
}

void Screen::ClearScreen() {
    for (auto& row : cells_) row.fill(Cell{' ', fg_, bg_});
    cursor_.row = 1;
    cursor_.column = 1;
    ++generation_;
}

std::string Screen::RowText(int row) const {
    return Cp437ToUtf8(RowBytes(row));
}

std::string Screen::RowBytes(int row) const {
    std::string out;
    for (const Cell& cell : cells_[row - 1]) out += static_cast<char>(cell.ch);
    return out;
}

}  // namespace tally

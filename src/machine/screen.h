// SPDX-License-Identifier: MIT
#pragma once
// The 80 x 25 text console as plain data: cells of (code page 437 byte, colours), the cursor and
// the current colours. Everything the program draws lands here; a terminal backend presents it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tally {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

enum class Ending { Stay, LineEnd };

struct Cell {
    std::uint8_t ch = ' ';
    std::int16_t fg = 7;
    std::int16_t bg = 0;
    bool operator==(const Cell&) const = default;
};

// The colour scheme: the colours of the program's normal and of its highlighted text (menu bar,
// name field, the field being edited). The screen keeps the one in force, so that a terminal
// without colours can still show the two apart.
struct ColorScheme {
    std::int16_t normalFg = 7;
    std::int16_t normalBg = 0;
    std::int16_t highlightFg = 0;
    std::int16_t highlightBg = 7;
    bool operator==(const ColorScheme&) const = default;
};

struct Cursor {
    int row = 1;
    int column = 1;
    bool visible = true;
    int startLine = 7;
    int stopLine = 8;
};

class Screen {
  public:
    Screen();

    void ConsoleReset();
    void SetColors(std::int16_t fg, std::int16_t bg);
    void Locate(int row, int column, std::optional<int> cursorVisible = std::nullopt,
                std::optional<int> startLine = std::nullopt,
                std::optional<int> stopLine = std::nullopt);
    void PrintText(const std::string& text, Ending ending);
    void ClearScreen();
    void SetColorScheme(const ColorScheme& roles) { roles_ = roles; }

    const Cell& At(int row, int column) const { return cells_[row - 1][column - 1]; }
    const Cursor& cursor() const { return cursor_; }
    std::int16_t fg() const { return fg_; }
    std::int16_t bg() const { return bg_; }
    const ColorScheme& colorRoles() const { return roles_; }

    // Row r (from 1) as UTF-8 glyphs, for tests and diagnostics.
    std::string RowText(int row) const;
    // Row r as its raw code page 437 bytes.
    std::string RowBytes(int row) const;
    // Bumped by every change, so a presenter can tell whether anything is new.
    std::uint64_t generation() const { return generation_; }

  private:
    void NewLine();
    void ScrollUp();

    std::array<std::array<Cell, kColumns>, kRows> cells_{};
    Cursor cursor_;
    std::int16_t fg_ = 7;
    std::int16_t bg_ = 0;
    ColorScheme roles_;
    std::uint64_t generation_ = 0;
};

}  // namespace tally

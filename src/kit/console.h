// SPDX-License-Identifier: MIT
#pragma once
// The console, keyboard and clock services by the names the program's procedures use.
#include <initializer_list>
#include <optional>
#include <string>

#include "kit/kit.h"
#include "machine/key_codes.h"

namespace tally {

inline void ConsoleReset(Kit& k) {
    k.machine.screen.ConsoleReset();
}
inline void SetColors(Kit& k, int fg, int bg) {
    k.machine.screen.SetColors(static_cast<std::int16_t>(fg), static_cast<std::int16_t>(bg));
}
// The scheme's colours, which also tell the screen which colours are normal and which the
// highlight, for a terminal that has no colours to show them with.
inline void SetSchemeRoles(Kit& k) {
    k.machine.screen.SetColorScheme(k.colors);
}
inline void SetNormalColors(Kit& k) {
    SetSchemeRoles(k);
    k.machine.screen.SetColors(k.colors.normalFg, k.colors.normalBg);
}
inline void SetHighlightColors(Kit& k) {
    SetSchemeRoles(k);
    k.machine.screen.SetColors(k.colors.highlightFg, k.colors.highlightBg);
}
inline void Locate(Kit& k, int row, int column, std::optional<int> cursorVisible = std::nullopt,
                   std::optional<int> startLine = std::nullopt,
                   std::optional<int> stopLine = std::nullopt) {
    k.machine.screen.Locate(row, column, cursorVisible, startLine, stopLine);
}
inline void HideCursor(Kit& k) {
    const Cursor& c = k.machine.screen.cursor();
    k.machine.screen.Locate(c.row, c.column, 0);
}
inline void PrintText(Kit& k, const std::string& text, Ending ending) {
    k.machine.screen.PrintText(text, ending);
}
void PrintNumber(Kit& k, long long value, Ending ending);
inline void PrintNumber(Kit& k, int value, Ending ending) {
    PrintNumber(k, static_cast<long long>(value), ending);
}
void PrintNumber(Kit& k, float value, Ending ending);
inline void ClearScreen(Kit& k) {
    k.machine.screen.ClearScreen();
}
// Locate, then print: the commonest pair in every screen.
inline void PrintAt(Kit& k, int row, int column, const std::string& text,
                    Ending ending = Ending::LineEnd) {
    Locate(k, row, column);
    PrintText(k, text, ending);
}

// Lines of a message, one a row from the given row, all at one column.
inline void PrintLines(Kit& k, int row, int column, std::initializer_list<const char*> lines) {
    for (const char* line : lines) PrintAt(k, row++, column, line);
}

inline std::string PollKey(Kit& k) {
    return k.machine.PollKey();
}
inline Typed PollTyped(Kit& k) {
    return k.machine.PollTyped();
}
inline std::string WaitKeyChar(Kit& k) {
    return k.machine.WaitKeyChar();
}

}  // namespace tally

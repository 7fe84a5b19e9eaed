#pragma once
// The console, keyboard and clock services by the names the program's procedures use.
#include <initializer_list>
#include <optional>
#include <string>

#include "ui/kit.h"

namespace tally {

// Key strings of the keys the program acts on.
namespace keys {
inline const std::string kBackspace(1, '\x08');
inline const std::string kEnter(1, '\r');
inline const std::string kEsc(1, '\x1b');
inline const std::string kF1("\0;", 2);
inline const std::string kHome("\0G", 2);
inline const std::string kUp("\0H", 2);
inline const std::string kLeft("\0K", 2);
inline const std::string kRight("\0M", 2);
inline const std::string kEnd("\0O", 2);
inline const std::string kDown("\0P", 2);
inline const std::string kDel("\0S", 2);
}  // namespace keys

inline void ConsoleReset(Kit& k) { k.machine.screen.ConsoleReset(); }
inline void SetColors(Kit& k, int fg, int bg) {
    k.machine.screen.SetColors(static_cast<std::int16_t>(fg), static_cast<std::int16_t>(bg));
}
inline void SetNormalColors(Kit& k) { k.machine.screen.SetColors(k.colors.normalFg, k.colors.normalBg); }
inline void SetHighlightColors(Kit& k) {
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
inline void ClearScreen(Kit& k) { k.machine.screen.ClearScreen(); }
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

inline std::string PollKey(Kit& k) { return k.machine.PollKey(); }
inline std::string WaitKeyChar(Kit& k) { return k.machine.WaitKeyChar(); }

}  // namespace tally

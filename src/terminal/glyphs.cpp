// SPDX-License-Identifier: MIT
#include "terminal/glyphs.h"

#include <cstdint>
#include <cwchar>

#include "machine/cp437.h"
#include "terminal/terminfo_probes.h"

namespace tally {

namespace {

// Line drawing for locales that cannot show the Unicode glyphs: the double lines become single.
// Each code's character in the VT100's special graphics set, and the plain ASCII drawn where
// the terminal has no such character. The board ('h', the light shade) is no VT100 character:
// a real VT100 and those that follow it (tmux, screen, xterm's own set) draw a newline sign
// there, so only the Linux console, whose board it is, gets it.
struct LineGlyph {
    char vt100;  // 0: none
    char ascii;
};
// clang-format off
LineGlyph LineDrawing(std::uint8_t code) {
    switch (code) {
        case 179: case 186: return {'x', '|'};
        case 196: case 205: return {'q', '-'};
        case 180: case 181: case 182: case 185: return {'u', '+'};
        case 195: case 198: case 199: case 204: return {'t', '+'};
        case 193: case 202: case 207: case 208: return {'v', '+'};
        case 194: case 203: case 209: case 210: return {'w', '+'};
        case 197: case 206: case 215: case 216: return {'n', '+'};
        case 183: case 184: case 187: case 191: return {'k', '+'};
        case 188: case 189: case 190: case 217: return {'j', '+'};
        case 192: case 200: case 211: case 212: return {'m', '+'};
        case 201: case 213: case 214: case 218: return {'l', '+'};
        case 177: case 178: return {'a', ':'};
        // The light shade of the shadows must not look like the medium one of the background:
        // a blank where there is no board.
        case 176: return {'h', ' '};
        case 219: case 220: case 221: case 222: case 223: return {0, '#'};
        case 24: return {0, '^'};
        case 25: return {0, 'v'};
        case 26: return {0, '>'};
        case 27: return {0, '<'};
        case 156: return {'}', 'f'};
        case 227: return {'{', '*'};
        case 241: return {'g', '#'};
        case 242: return {'z', '>'};
        case 243: return {'y', '<'};
        case 248: return {'f', '\''};
        case 254: return {'~', 'o'};
        default: return {0, 0};
    }
}
// clang-format on

}  // namespace

Glyphs ChooseGlyphs() {
    Glyphs glyphs;
    const bool consoleBoard = OnLinuxConsole() && TermStartsWith("linux");
    const bool alternateSet = HasString("smacs");
    const std::string pairs = TerminfoString("acsc");
    for (int code = 0; code < 256; ++code) {
        const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(code));
        glyphs.glyph[code] = U'?';
        glyphs.alternate[code] = false;
        if (::wcwidth(static_cast<wchar_t>(glyph)) == 1) {
            glyphs.glyph[code] = glyph;
            continue;
        }
        const LineGlyph line = LineDrawing(static_cast<std::uint8_t>(code));
        if (line.ascii == 0) continue;
        const bool drawn = line.vt100 != 0 && (line.vt100 != 'h' || consoleBoard) && alternateSet &&
                           HasAlternateChar(pairs, line.vt100);
        glyphs.glyph[code] = static_cast<char32_t>(drawn ? line.vt100 : line.ascii);
        glyphs.alternate[code] = drawn;
    }
    return glyphs;
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "machine/cp437.h"

#include <array>
#include <unordered_map>

namespace tally {
namespace {

// Converts between code page 437 bytes, Unicode characters and UTF-8. This table, indexed by byte,
// serves the forward direction, and ReverseTable inverts it for the way back. The two string
// functions work a character at a time through these lookups, and Utf8ToCp437 skips malformed
// input instead of failing.
constexpr char32_t kGlyphs[256 + 1] =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    U" !\"#$%&'()*+,-./0123456789:;<=>?"
    U"@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    U"`abcdefghijklmnopqrstuvwxyz{|}~⌂"
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

// 256 glyphs and the literal's terminating zero; a glyph lost or added in an edit stops the build.
static_assert(sizeof(kGlyphs) / sizeof(kGlyphs[0]) == 257, "one glyph per code");

const std::unordered_map<char32_t, std::uint8_t>& ReverseTable() {
    // Built on the first call and shared by later ones.
    static const auto table = [] {
        std::unordered_map<char32_t, std::uint8_t> t;
        // Code 0 is left out because its glyph is a space too, and would otherwise take the space
        // away from code 32.
        for (int code = 255; code >= 1; --code) t[kGlyphs[code]] = static_cast<std::uint8_t>(code);
        // Some terminals send these look-alikes for the same glyphs.
        t[U'\u03B2'] = 225;  // Greek beta for the sharp s
        t[U'\u03BC'] = 230;  // Greek mu for the micro sign
        t[U'\u2211'] = 228;  // n-ary summation for capital sigma
        t[U'\u2126'] = 234;  // ohm sign for capital omega
        return t;
    }();
    return table;
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t code) {
    return kGlyphs[code];
}

std::optional<std::uint8_t> UnicodeToCp437(char32_t ch) {
    // Printable ASCII maps to itself without a table lookup. 0x7F is excluded because that code
    // shows a house glyph, so the DEL character has no match here.
    if (ch >= 0x20 && ch < 0x7F) return static_cast<std::uint8_t>(ch);
    const auto& table = ReverseTable();
    auto it = table.find(ch);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

void AppendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        // For example, U+00E9 becomes C3 A9.
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        // For example, U+2591 becomes E2 96 91.
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

std::string Cp437ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Control bytes become their glyphs: byte 10 comes out as a picture character, not a line
    // break.
    for (unsigned char c : text) AppendUtf8(out, Cp437ToUnicode(c));
    return out;
}

std::string Utf8ToCp437(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that
        // cannot start a character.
        int extra = lead < 0x80         ? 0
                    : (lead >> 5) == 6  ? 1
                    : (lead >> 4) == 14 ? 2
                    : (lead >> 3) == 30 ? 3
                                        : -1;
        // A sequence cut off by the end of the text loses its lead byte here, and its remaining
        // bytes are then skipped as stray ones.
        if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
            ++i;
            continue;
        }
        // Keeps the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for one, two or three
        // continuation bytes.
        char32_t ch = extra == 0 ? lead : lead & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto cont = static_cast<unsigned char>(text[i + k]);
            if ((cont & 0xC0) != 0x80) ok = false;
            ch = (ch << 6) | (cont & 0x3F);
        }
        // After a bad sequence only the lead is skipped, so in C3 41 the "A" survives.
        i += ok ? extra + 1 : 1;
        if (!ok) continue;
        // Control characters pass through unchanged; the lookup would drop them.
        if (ch < 0x20 || ch == 0x7F) {
            out += static_cast<char>(ch);
        } else if (auto code = UnicodeToCp437(ch)) {
            out += static_cast<char>(*code);
        }
    }
    return out;
}

}  // namespace tally

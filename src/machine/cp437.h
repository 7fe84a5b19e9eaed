// SPDX-License-Identifier: MIT
#pragma once
// The PC character set (code page 437) and its Unicode glyphs.
#include <cstdint>
#include <optional>
#include <string>

namespace tally {

// The Unicode glyph shown for a code page 437 byte (code 0 shows as a space).
char32_t Cp437ToUnicode(std::uint8_t code);

// The code page 437 byte for a Unicode character, when it has one.
std::optional<std::uint8_t> UnicodeToCp437(char32_t ch);

// A code page 437 string as UTF-8, for presenting and for tests that compare screen rows.
std::string Cp437ToUtf8(const std::string& text);

// UTF-8 text as code page 437 bytes; characters without a code page 437 form are dropped.
std::string Utf8ToCp437(const std::string& text);

// One code point as UTF-8.
void AppendUtf8(std::string& out, char32_t ch);

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// The values of the exchange format (csv, tsv, json): the columns, a stored text as Unicode and
// back, and the two numbers as text and back, so that every stored byte survives the trip.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tally {

// The columns in their order; the eight texts are record fields 1 to 8.
enum Column : int {
    kRecordColumn = 0,
    kFirstTextColumn = 1,  // name .. sound are 1 .. 8
    kInventoryColumn = 9,
    kPriceColumn = 10,
};
inline constexpr int kColumnCount = 11;

// "record", "name", "company", "type", "year", "disks", "disk_type", "video", "sound",
// "inventory_no", "price".
const char* ColumnName(int column);
// The column of a name, any case.
std::optional<int> FindColumn(std::string_view name);

// A stored text as UTF-8: each byte one code page 437 glyph (code 0 as U+2400 SYMBOL FOR NULL,
// so that it differs from a space), the trailing padding spaces dropped.
std::string ExchangeText(const std::string& stored);
void AppendExchangeText(std::string& out, std::string_view stored);
// The same for each byte on its own: the byte's glyph as UTF-8, at most three bytes.
struct ExchangeGlyph {
    char utf8[3];
    std::uint8_t size;
};
const ExchangeGlyph& ExchangeGlyphOf(std::uint8_t code);

// The stored byte of a character of the exchange format, when it has one.
std::optional<std::uint8_t> ExchangeCode(char32_t ch);
// Strict UTF-8 (no overlong forms, no surrogates) as code points; false when it is not.
bool DecodeUtf8(std::string_view utf8, std::u32string& chars);

// A UTF-8 text back as a stored text of `width` bytes, padded with spaces. False, with the
// reason, for text that is not UTF-8, a character with no code page 437 form, or a text longer
// than the field.
bool StoredText(std::string_view utf8, int width, std::string& stored, std::string& why);

// The price as the shortest decimal that reads back as the same binary32; "NaN", "Infinity" and
// "-Infinity" for the others.
std::string PriceText(float price);
void AppendPriceText(std::string& out, float price);

// Reads a price: a decimal number (spaces around it allowed) or NaN, Infinity, Inf in any case
// with an optional sign; an empty text is 0. A NaN comes back as the canonical quiet NaN.
bool ParsePrice(std::string_view text, float& price, std::string& why);

// Reads an inventory number: a decimal integer in -32768..32767; an empty text is 0.
bool ParseInventory(std::string_view text, std::int16_t& value, std::string& why);

// Reads a record number: empty (none, 0) or a decimal integer from 1.
bool ParseRecordNumber(std::string_view text, std::int64_t& value, std::string& why);

}  // namespace tally

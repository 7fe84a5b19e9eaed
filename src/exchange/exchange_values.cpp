// SPDX-License-Identifier: MIT
#include "exchange/exchange_values.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "machine/cp437.h"
#include "machine/numbers_and_text.h"

namespace tally {

namespace {

// Converts between stored field bytes and the text of the exchange formats, in both directions.
// Going out, GlyphTable gives each code page 437 byte its UTF-8 form, and AppendPriceText writes
// the price. Coming in, StoredText decodes UTF-8 strictly through NextCodePoint and maps each
// character back with ExchangeCode, while the Parse functions read the numbers. The incoming
// functions return false and put the reason in why, for the caller to report. The order of these
// names is the order of the Column values, since ColumnName and FindColumn use the index as the
// column.
constexpr const char* kColumnNames[kColumnCount] = {
    "record",    "name",  "company", "type",         "year",  "disks",
    "disk_type", "video", "sound",   "inventory_no", "price",
};
constexpr char32_t kNullGlyph = U'\u2400';

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// The next code point of strict UTF-8 (no overlong forms, no surrogates), or false.
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& ch) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra;
    char32_t min;
    if (lead < 0x80) {
        ch = lead;
        ++i;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, min = 0x80, ch = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, min = 0x800, ch = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, min = 0x10000, ch = lead & 0x07;
    } else {
        return false;
    }
    // i + extra is the index of the last byte needed, so a sequence cut off by the end of the text
    // is refused before it is read.
    if (i + static_cast<std::size_t>(extra) >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((c & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: E2 90 80 goes 0x2, 0x90, 0x2400.
        ch = (ch << 6) | (c & 0x3F);
    }
    // min is the smallest value that needs this length: C0 80 decodes to 0, below 0x80, and is
    // refused as overlong. i moves only on success.
    if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

// Names a character for a message, with at least four hex digits; control characters below 0x20
// and 0x7F are given by number alone, so that they don't end up raw in the message.
std::string Describe(char32_t ch) {
    char hex[16];
    auto end = std::to_chars(hex, hex + sizeof hex, static_cast<unsigned long>(ch), 16).ptr;
    std::string digits(hex, end);
    for (char& c : digits) c = c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
    while (digits.size() < 4) digits.insert(digits.begin(), '0');
    std::string out = "U+" + digits;
    if (ch >= 0x20 && ch != 0x7F) {
        out += " \"";
        AppendUtf8(out, ch);
        out += "\"";
    }
    return out;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// The null glyph is matched before the code page lookup, the mirror of what GlyphTable does for
// code 0, so a stored zero byte comes back as zero and not as a space.
std::optional<std::uint8_t> ExchangeCode(char32_t ch) {
    return ch == kNullGlyph ? std::optional<std::uint8_t>(0) : UnicodeToCp437(ch);
}

bool DecodeUtf8(std::string_view utf8, std::u32string& chars) {
    chars.clear();
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t ch = 0;
        if (!NextCodePoint(utf8, i, ch)) return false;
        chars += ch;
    }
    return true;
}

// The column must be in 0 to kColumnCount - 1, as it indexes the array directly.
const char* ColumnName(int column) {
    return kColumnNames[column];
}

std::optional<int> FindColumn(std::string_view name) {
    for (int c = 0; c < kColumnCount; ++c)
        if (SameIgnoringCase(name, kColumnNames[c])) return c;
    return std::nullopt;
}

namespace {
const std::array<ExchangeGlyph, 256>& GlyphTable() {
    // Built once, on first use; the language makes the initialisation of a local static safe
    // between threads.
    static const std::array<ExchangeGlyph, 256> table = [] {
        std::array<ExchangeGlyph, 256> t{};
        for (int code = 0; code < 256; ++code) {
            std::string utf8;
            AppendUtf8(utf8,
                       code == 0 ? kNullGlyph : Cp437ToUnicode(static_cast<std::uint8_t>(code)));
            // Printable ASCII stands for itself here, which keeps the table in step with
            // AppendExchangeText, where such runs are copied without a lookup.
            if (code >= 0x20 && code < 0x7F) utf8 = std::string(1, static_cast<char>(code));
            ExchangeGlyph& g = t[static_cast<std::size_t>(code)];
            std::copy(utf8.begin(), utf8.end(), g.utf8);
            g.size = static_cast<std::uint8_t>(utf8.size());
        }
        return t;
    }();
    return table;
}
}  // namespace

const ExchangeGlyph& ExchangeGlyphOf(std::uint8_t code) {
    return GlyphTable()[code];
}

void AppendExchangeText(std::string& out, std::string_view stored) {
    // Only spaces are trimmed: a field of nothing but spaces adds nothing, while a zero byte at
    // the end stops the trimming and is written as its glyph.
    std::size_t end = stored.size();
    while (end > 0 && stored[end - 1] == ' ') --end;
    const auto& glyphs = GlyphTable();
    // Runs of plain ASCII, which most texts are whole, go in one append.
    std::size_t i = 0;
    while (i < end) {
        std::size_t run = i;
        // The casts matter where char is signed: codes from 0x80 up would otherwise be negative,
        // and would index the table wrongly below.
        while (run < end && static_cast<std::uint8_t>(stored[run]) >= 0x20 &&
               static_cast<std::uint8_t>(stored[run]) < 0x7F)
            ++run;
        out.append(stored.data() + i, run - i);
        if (run == end) break;
        const ExchangeGlyph& g = glyphs[static_cast<std::uint8_t>(stored[run])];
        out.append(g.utf8, g.size);
        i = run + 1;
    }
}

std::string ExchangeText(const std::string& stored) {
    std::string out;
    AppendExchangeText(out, stored);
    return out;
}

bool StoredText(std::string_view utf8, int width, std::string& stored, std::string& why) {
    // Most texts are printable ASCII, which is its own stored form: taken whole.
    const auto printable = [](char c) { return c >= 0x20 && c < 0x7F; };
    // ASCII has one byte a character, so the byte count can be held against the width here. A
    // longer ASCII text falls through to the loop below, which ends in the length message.
    if (utf8.size() <= static_cast<std::size_t>(width) &&
        std::all_of(utf8.begin(), utf8.end(), printable)) {
        // Written over the room the text has, which a reused record already holds.
        stored.resize(static_cast<std::size_t>(width));
        if (!utf8.empty()) std::memcpy(stored.data(), utf8.data(), utf8.size());
        std::memset(stored.data() + utf8.size(), ' ', stored.size() - utf8.size());
        return true;
    }
    stored.clear();
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t ch = 0;
        if (!NextCodePoint(utf8, i, ch)) {
            why = "not valid UTF-8";
            return false;
        }
        const std::optional<std::uint8_t> code = ExchangeCode(ch);
        if (!code) {
            why = "character " + Describe(ch) + " has no code page 437 form";
            return false;
        }
        stored += static_cast<char>(*code);
    }
    // Measured after conversion, in stored bytes: an é is two bytes of UTF-8 but takes one place
    // in the field. On failure stored may hold a partial or overlong text, so it is of use only
    // when true is returned.
    if (stored.size() > static_cast<std::size_t>(width)) {
        why = std::to_string(stored.size()) + " characters, longer than the field's " +
              std::to_string(width);
        return false;
    }
    stored.append(static_cast<std::size_t>(width) - stored.size(), ' ');
    return true;
}

// NaN and the infinities are spelled out because to_chars has its own spellings for them; a NaN's
// sign and payload are not written.
void AppendPriceText(std::string& out, float price) {
    if (std::isnan(price)) {
        out += "NaN";
    } else if (std::isinf(price)) {
        out += price > 0 ? "Infinity" : "-Infinity";
    } else {
        char buffer[32];
        out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, price).ptr);
    }
}

std::string PriceText(float price) {
    std::string out;
    AppendPriceText(out, price);
    return out;
}

bool ParsePrice(std::string_view text, float& price, std::string& why) {
    text = TrimSpaces(text);
    // Set before any parsing, so an empty text and a refused one both leave 0.
    price = 0;
    if (text.empty()) return true;
    std::string_view body = text;
    bool negative = false;
    if (body[0] == '+' || body[0] == '-') {
        negative = body[0] == '-';
        // The sign is taken off by hand because from_chars accepts no leading plus.
        body.remove_prefix(1);
    }
    if (SameIgnoringCase(body, "nan")) {
        price = std::numeric_limits<float>::quiet_NaN();
        return true;
    }
    if (SameIgnoringCase(body, "inf") || SameIgnoringCase(body, "infinity")) {
        price = negative ? -std::numeric_limits<float>::infinity()
                         : std::numeric_limits<float>::infinity();
        return true;
    }
    // Only plain decimal forms: digits, a point, an exponent.
    bool digits = false;
    // A second sign, as in +-5, makes the range empty, so digits stays false and the text is
    // refused. The loop also keeps out forms that from_chars would take by itself, such as nan(1).
    for (char c :
         body.substr(0, body.empty() || body[0] == '+' || body[0] == '-' ? 0 : body.size())) {
        if (IsDigit(c)) {
            digits = true;
        } else if (c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-') {
            digits = false;
            break;
        }
    }
    float value = 0;
    const auto [end, error] =
        digits ? std::from_chars(body.data(), body.data() + body.size(), value)
               : std::from_chars_result{body.data(), std::errc::invalid_argument};
    if (error == std::errc::result_out_of_range) {
        why = "\"" + std::string(text) + "\" has no binary32 form";
        return false;
    }
    // from_chars stops at the first character it can't use: 1.5.2 is read as 1.5 with .2 left
    // over, and so is refused.
    if (error != std::errc() || end != body.data() + body.size()) {
        why = "\"" + std::string(text) + "\" is not a number";
        return false;
    }
    // Negating the value keeps the sign of zero: -0 is stored as negative zero.
    price = negative ? -value : value;
    return true;
}

namespace {

bool ParseInteger(std::string_view text, long long& value) {
    text = TrimSpaces(text);
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        // With the plus gone, a digit must follow; without this test +-5 would be read as -5.
        if (text.empty() || !IsDigit(text[0])) return false;
    }
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // An integer too big for long long is still an integer: it is clamped to the nearest
        // limit, so that ParseInventory reports it as out of range and not as malformed.
        value = text[0] == '-' ? std::numeric_limits<long long>::min()
                               : std::numeric_limits<long long>::max();
        return end == text.data() + text.size();
    }
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool ParseInventory(std::string_view text, std::int16_t& value, std::string& why) {
    value = 0;
    if (TrimSpaces(text).empty()) return true;
    long long wide = 0;
    if (!ParseInteger(text, wide)) {
        why = "\"" + std::string(text) + "\" is not an integer";
        return false;
    }
    if (wide < -32768 || wide > 32767) {
        // Quotes the text and not wide, which may be a clamped value.
        why = std::string(TrimSpaces(text)) + " is outside -32768..32767";
        return false;
    }
    value = static_cast<std::int16_t>(wide);
    return true;
}

bool ParseRecordNumber(std::string_view text, std::int64_t& value, std::string& why) {
    value = 0;
    if (TrimSpaces(text).empty()) return true;
    long long wide = 0;
    // A written 0 is refused, since 0 is what an empty text returns to mean no number.
    if (!ParseInteger(text, wide) || wide < 1) {
        why = "\"" + std::string(text) + "\" is not a record number";
        return false;
    }
    value = wide;
    return true;
}

}  // namespace tally

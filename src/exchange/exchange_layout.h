// SPDX-License-Identifier: MIT
#pragma once
// What each exchange format writes, chosen in one place: the header, what stands before and
// after each row and around the whole, the separator, and how a text is quoted and escaped.
// ExchangeLayoutOf's switch names every format, and kExchangeLayouts is worked out from it for
// every row of kExchangeFormats as the program is compiled: a row without its case is no
// constant, and the build stops there (besides -Wswitch's warning).
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "exchange/delimited_text.h"
#include "exchange/exchange_format.h"

namespace tally {

enum class RowShape {
    // The values with a separator between them, after a header row of the column names.
    Delimited,
    // A JSON object a row, each value after its key.
    Object,
    // No rows: the format is one document, written whole by its own writer (the web page).
    WholeDocument,
};

struct ExchangeLayout {
    RowShape shape = RowShape::WholeDocument;
    // Delimited rows: the header's form and the separator between values.
    Delimited header = Delimited::Csv;
    char separator = 0;
    // Before the first row (after any header), and after the last; `endOfNone` for no rows.
    std::string_view begin;
    std::string_view end;
    std::string_view endOfNone;
    // Before the first row, before each later one, and after each.
    std::string_view firstRowStart;
    std::string_view rowStart;
    std::string_view rowEnd;
    // Texts: quoted always, or only when they hold one of `quotedFor`; each character of
    // `escaped` written after `escape` (a quote doubled, or a backslash before it).
    bool quoteEveryText = false;
    std::string_view quotedFor;
    char escape = 0;
    std::string_view escaped;
};

// Every case gives every member (-Wextra names one left out).
constexpr ExchangeLayout ExchangeLayoutOf(ExchangeFormat format) {
    switch (format) {
        case ExchangeFormat::Csv:  // RFC 4180
            return {.shape = RowShape::Delimited,
                    .header = Delimited::Csv,
                    .separator = ',',
                    .begin = "",
                    .end = "",
                    .endOfNone = "",
                    .firstRowStart = "",
                    .rowStart = "",
                    .rowEnd = "\r\n",
                    .quoteEveryText = false,
                    .quotedFor = ",\"",
                    .escape = '"',
                    .escaped = "\""};
        case ExchangeFormat::Tsv:  // as Python's csv module and csvkit write it
            return {.shape = RowShape::Delimited,
                    .header = Delimited::Tsv,
                    .separator = '\t',
                    .begin = "",
                    .end = "",
                    .endOfNone = "",
                    .firstRowStart = "",
                    .rowStart = "",
                    .rowEnd = "\n",
                    .quoteEveryText = false,
                    .quotedFor = "\"",
                    .escape = '"',
                    .escaped = "\""};
        case ExchangeFormat::Json:  // an array of objects, one a line
            return {.shape = RowShape::Object,
                    .header = Delimited::Csv,
                    .separator = 0,
                    .begin = "[",
                    .end = "\n]\n",
                    .endOfNone = "]\n",
                    .firstRowStart = "\n  {",
                    .rowStart = ",\n  {",
                    .rowEnd = "}",
                    .quoteEveryText = true,
                    .quotedFor = "",
                    .escape = '\\',
                    .escaped = "\"\\"};
        case ExchangeFormat::JsonLines:  // one object a line, nothing around them
            return {.shape = RowShape::Object,
                    .header = Delimited::Csv,
                    .separator = 0,
                    .begin = "",
                    .end = "",
                    .endOfNone = "",
                    .firstRowStart = "{",
                    .rowStart = "{",
                    .rowEnd = "}\n",
                    .quoteEveryText = true,
                    .quotedFor = "",
                    .escape = '\\',
                    .escaped = "\"\\"};
        case ExchangeFormat::Html:  // html_page.cpp
            return {.shape = RowShape::WholeDocument,
                    .header = Delimited::Csv,
                    .separator = 0,
                    .begin = "",
                    .end = "",
                    .endOfNone = "",
                    .firstRowStart = "",
                    .rowStart = "",
                    .rowEnd = "",
                    .quoteEveryText = false,
                    .quotedFor = "",
                    .escape = 0,
                    .escaped = ""};
    }
    throw std::logic_error("an exchange format without its layout");
}

// The printable characters a format's text cannot be copied with as it stands: those that quote
// it and those it escapes. With the bytes that become glyphs, they send a record off the fast
// path (cli/exchange_rows.cpp).
struct SpecialCharacters {
    std::array<char, 4> chars{};
    std::size_t count = 0;
};

constexpr SpecialCharacters SpecialCharactersOf(const ExchangeLayout& layout) {
    SpecialCharacters special;
    for (const std::string_view set : {layout.quotedFor, layout.escaped})
        for (const char c : set)
            if (std::string_view(special.chars.data(), special.count).find(c) ==
                std::string_view::npos)
                special.chars.at(special.count++) = c;
    return special;
}

// One layout a row of kExchangeFormats, in its order.
inline constexpr std::array<ExchangeLayout, kExchangeFormats.size()> kExchangeLayouts = [] {
    std::array<ExchangeLayout, kExchangeFormats.size()> layouts;
    for (std::size_t i = 0; i < kExchangeFormats.size(); ++i)
        layouts[i] = ExchangeLayoutOf(kExchangeFormats[i].format);
    return layouts;
}();

// A row a record, as find writes them, is what a layout of rows writes.
static_assert([] {
    for (std::size_t i = 0; i < kExchangeFormats.size(); ++i)
        if (kExchangeFormats[i].rows != (kExchangeLayouts[i].shape != RowShape::WholeDocument))
            return false;
    return true;
}());

// A format's layout.
constexpr const ExchangeLayout& LayoutOf(ExchangeFormat format) {
    for (std::size_t i = 0; i < kExchangeFormats.size(); ++i)
        if (kExchangeFormats[i].format == format) return kExchangeLayouts[i];
    throw std::logic_error("an exchange format without its row in kExchangeFormats");
}

}  // namespace tally

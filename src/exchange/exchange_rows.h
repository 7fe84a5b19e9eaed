// SPDX-License-Identifier: MIT
#pragma once
// One record's row of an exchange format, put together straight from its stored bytes into a
// buffer of the caller's: the texts turned into glyphs, the numbers as to_chars writes them.
// The layouts are those ExchangeWriter describes.
#include <cstddef>
#include <cstdint>

#include "exchange/exchange_format.h"

namespace tally {

// Room enough for any one row of any format.
inline constexpr std::size_t kExchangeRowRoom = 1024;

// Writes the row of record `recordNo` (117 stored bytes) into `out`, which has
// kExchangeRowRoom bytes; the count written. `firstRow` says whether a row has come before it
// (JSON puts a comma between rows).
using ExchangeRowWriter = std::size_t (*)(bool firstRow, std::int64_t recordNo,
                                          const std::uint8_t* record, char* out);
// The format's row writer; null for a format that is one whole document (the web page).
ExchangeRowWriter RowWriterOf(ExchangeFormat format);

// The same, the writer looked up each time; throws std::logic_error for a whole document.
std::size_t FormatExchangeRow(ExchangeFormat format, bool firstRow, std::int64_t recordNo,
                              const std::uint8_t* record, char* out);

}  // namespace tally

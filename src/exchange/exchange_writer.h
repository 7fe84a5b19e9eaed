// SPDX-License-Identifier: MIT
#pragma once
// Writes records in an exchange format: a header row, then one row a record in file order. CSV
// as RFC 4180 with CRLF line ends (a field with a comma or a quote quoted, quotes doubled); TSV
// with LF, a field with a quote quoted the same way (as Python's csv module and csvkit write
// it), no other quoting, as no text holds a tab or a line break once its bytes are glyphs; JSON
// as an array of objects, one a line; JSON Lines as one object a line, no header.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string_view>

#include "exchange/exchange_format.h"
#include "exchange/exchange_rows.h"
#include "storage/record.h"

namespace tally {

struct ExchangeLayout;

// What each format writes is its layout (cli/exchange_layout.h).
class ExchangeWriter {
  public:
    // Throws std::logic_error for a format that is one whole document (the web page).
    ExchangeWriter(ExchangeFormat format, std::ostream& out);
    ExchangeWriter(const ExchangeWriter&) = delete;
    ExchangeWriter& operator=(const ExchangeWriter&) = delete;

    // A UTF-8 byte-order mark, before Begin, for spreadsheets that take text without one for
    // their own code page.
    void ByteOrderMark();
    void Begin();
    void Row(std::int64_t recordNo, const CollectionRecord& record);
    // The same from the record's 117 stored bytes, with nothing decoded (cli/exchange_rows.h).
    void Row(std::int64_t recordNo, const std::uint8_t* record);
    // Closes the whole (the JSON array) and sends what is buffered.
    void End();

  private:
    void Append(std::string_view text);
    void Flush();

    const ExchangeLayout& layout_;
    ExchangeRowWriter row_;
    std::ostream& out_;
    // The rows go straight into the buffer, which keeps room for one more past what is
    // flushed at once.
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::int64_t rows_ = 0;
};

}  // namespace tally

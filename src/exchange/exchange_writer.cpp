// SPDX-License-Identifier: MIT
#include "exchange/exchange_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/delimited_text.h"
#include "exchange/exchange_layout.h"
#include "exchange/exchange_rows.h"
#include "exchange/exchange_values.h"

namespace tally {

namespace {

// Gathers the output in one buffer and hands it to the stream in large pieces. Calls go Begin, Row
// for each record, then End; the layout supplies the fixed text around the rows, and a function
// picked by format writes each row straight into the buffer. used_ stays below kFlushSize between
// calls, which leaves kExchangeRowRoom free for the next row. Without End, the buffered tail never
// reaches the stream.
constexpr std::size_t kFlushSize = 64 * 1024;

}  // namespace

ExchangeWriter::ExchangeWriter(ExchangeFormat format, std::ostream& out)
    : layout_(LayoutOf(format)),
      row_(RowWriterOf(format)),
      out_(out),
      buffer_(new char[kFlushSize + kExchangeRowRoom]) {
    if (row_ == nullptr) throw std::logic_error("a whole document is not written in rows");
}

void ExchangeWriter::ByteOrderMark() {
    Append("\xEF\xBB\xBF");
}

void ExchangeWriter::Begin() {
    if (layout_.shape == RowShape::Delimited) {
        std::vector<std::string_view> names;
        for (int c = 0; c < kColumnCount; ++c) names.emplace_back(ColumnName(c));
        std::string header;
        AppendDelimitedRow(header, layout_.header, names);
        Append(header);
    }
    Append(layout_.begin);
}

void ExchangeWriter::Row(std::int64_t recordNo, const CollectionRecord& record) {
    Row(recordNo, EncodeRecord(record).data());
}

void ExchangeWriter::Row(std::int64_t recordNo, const std::uint8_t* record) {
    // rows_ still counts only the rows before this one, so zero marks the first.
    used_ += row_(rows_ == 0, recordNo, record, &buffer_[used_]);
    ++rows_;
    if (used_ >= kFlushSize) Flush();
}

void ExchangeWriter::End() {
    Append(rows_ == 0 ? layout_.endOfNone : layout_.end);
    Flush();
    out_.flush();
}

void ExchangeWriter::Append(std::string_view text) {
    // With 65,000 bytes used, a 1,000-byte text goes in as 536 bytes, a flush, then 464.
    for (std::size_t room = 0; !text.empty(); text.remove_prefix(room)) {
        room = std::min(text.size(), kFlushSize - used_);
        std::memcpy(&buffer_[used_], text.data(), room);
        used_ += room;
        if (used_ == kFlushSize) Flush();
    }
}

void ExchangeWriter::Flush() {
    out_.write(buffer_.get(), static_cast<std::streamsize>(used_));
    used_ = 0;
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "cli/exchange_writer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/delimited_text.h"
#include "cli/exchange_rows.h"
#include "cli/exchange_values.h"

namespace tally {

namespace {

// Gathers output in one buffer and hands it to the stream in blocks. Begin writes the format's
// opening, each Row one record, and End the JSON close plus whatever the last block left over, so
// without End the final rows stay behind. Between calls used_ stays below kFlushSize; both Row and
// Append rely on that.
constexpr std::size_t kFlushSize = 64 * 1024;

}  // namespace

ExchangeWriter::ExchangeWriter(ExchangeFormat format, std::ostream& out)
    : format_(format), out_(out), buffer_(new char[kFlushSize + kExchangeRowRoom]) {}

void ExchangeWriter::ByteOrderMark() {
    Append("\xEF\xBB\xBF");
}

void ExchangeWriter::Begin() {
    if (format_ == ExchangeFormat::Json) {
        Append("[");
        return;
    }
    if (format_ == ExchangeFormat::JsonLines) return;
    std::vector<std::string_view> names;
    for (int c = 0; c < kColumnCount; ++c) names.emplace_back(ColumnName(c));
    std::string header;
    AppendDelimitedRow(header, format_ == ExchangeFormat::Tsv ? Delimited::Tsv : Delimited::Csv,
                       names);
    Append(header);
}

void ExchangeWriter::Row(std::int64_t recordNo, const CollectionRecord& record) {
    Row(recordNo, EncodeRecord(record).data());
}

void ExchangeWriter::Row(std::int64_t recordNo, const std::uint8_t* record) {
    // Because used_ starts below kFlushSize, the extra kExchangeRowRoom bytes lie wholly free: a
    // row may run past the flush mark without a bounds check here.
    used_ += FormatExchangeRow(format_, rows_ == 0, recordNo, record, &buffer_[used_]);
    ++rows_;
    if (used_ >= kFlushSize) Flush();
}

void ExchangeWriter::End() {
    // With no rows the "[" from Begin closes on the same line, giving "[]".
    if (format_ == ExchangeFormat::Json) Append(rows_ == 0 ? "]\n" : "\n]\n");
    Flush();
    out_.flush();
}

void ExchangeWriter::Append(std::string_view text) {
    for (std::size_t room = 0; !text.empty(); text.remove_prefix(room)) {
        // Never 0, because a full buffer is flushed at once; a 0 would loop forever.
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

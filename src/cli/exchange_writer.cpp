// SPDX-License-Identifier: MIT
#include "cli/exchange_writer.h"

#include <string>
#include <string_view>
#include <vector>

#include "cli/delimited_text.h"
#include "cli/exchange_rows.h"
#include "cli/exchange_values.h"

namespace tally {

namespace {

constexpr std::size_t kFlushSize = 64 * 1024;

}  // namespace

void ExchangeWriter::ByteOrderMark() {
    buffer_ += "\xEF\xBB\xBF";
}

void ExchangeWriter::Begin() {
    if (format_ == ExchangeFormat::Json) {
        buffer_ += '[';
        return;
    }
    if (format_ == ExchangeFormat::JsonLines) return;
    std::vector<std::string_view> names;
    for (int c = 0; c < kColumnCount; ++c) names.emplace_back(ColumnName(c));
    AppendDelimitedRow(buffer_, format_ == ExchangeFormat::Tsv ? Delimited::Tsv : Delimited::Csv,
                       names);
}

void ExchangeWriter::Row(std::int64_t recordNo, const CollectionRecord& record) {
    Row(recordNo, EncodeRecord(record));
}

void ExchangeWriter::Row(std::int64_t recordNo, const RecordBytes& record) {
    char row[kExchangeRowRoom];
    buffer_.append(row, FormatExchangeRow(format_, rows_ == 0, recordNo, record.data(), row));
    ++rows_;
    FlushIfFull();
}

void ExchangeWriter::End() {
    if (format_ == ExchangeFormat::Json) buffer_ += rows_ == 0 ? "]\n" : "\n]\n";
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
    out_.flush();
}

void ExchangeWriter::FlushIfFull() {
    if (buffer_.size() < kFlushSize) return;
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
}

}  // namespace tally

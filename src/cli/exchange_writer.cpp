#include "cli/exchange_writer.h"

#include <string>

#include "cli/exchange_rows.h"
#include "cli/exchange_values.h"

namespace tally {

namespace {

constexpr std::size_t kFlushSize = 64 * 1024;

const char* LineEnd(ExchangeFormat format) {
    return format == ExchangeFormat::Csv ? "\r\n" : "\n";
}

}  // namespace

void ExchangeWriter::Field(const std::string& text, bool first) {
    if (!first) buffer_ += format_ == ExchangeFormat::Tsv ? '\t' : ',';
    // TSV quotes a field with a quote in it, as the csv modules and csvkit write and read it; no
    // text holds a tab or a line break once its bytes are glyphs.
    const char* special = format_ == ExchangeFormat::Tsv ? "\"" : ",\"\r\n";
    if (text.find_first_of(special) == std::string::npos) {
        buffer_ += text;
        return;
    }
    buffer_ += '"';
    for (char c : text) {
        if (c == '"') buffer_ += '"';
        buffer_ += c;
    }
    buffer_ += '"';
}

void ExchangeWriter::ByteOrderMark() {
    buffer_ += "\xEF\xBB\xBF";
}

void ExchangeWriter::Begin() {
    if (format_ == ExchangeFormat::Json) {
        buffer_ += '[';
        return;
    }
    if (format_ == ExchangeFormat::JsonLines) return;
    for (int c = 0; c < kColumnCount; ++c) Field(ColumnName(c), c == 0);
    buffer_ += LineEnd(format_);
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

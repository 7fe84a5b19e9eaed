#include "cli/exchange_writer.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "cli/exchange_values.h"

namespace tally {

namespace {

constexpr std::size_t kFlushSize = 64 * 1024;

const char* LineEnd(ExchangeFormat format) {
    return format == ExchangeFormat::Csv ? "\r\n" : "\n";
}

void AppendJsonString(std::string& out, const std::string& utf8) {
    out += nlohmann::json(utf8).dump();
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
    if (format_ == ExchangeFormat::Json || format_ == ExchangeFormat::JsonLines) {
        if (format_ == ExchangeFormat::Json) buffer_ += rows_ == 0 ? "\n  {" : ",\n  {";
        if (format_ == ExchangeFormat::JsonLines) buffer_ += '{';
        buffer_ += "\"record\": " + std::to_string(recordNo);
        for (int f = 0; f < kTextFieldCount; ++f) {
            buffer_ += ", \"";
            buffer_ += ColumnName(kFirstTextColumn + f);
            buffer_ += "\": ";
            value_.clear();
            AppendExchangeText(value_, FieldText(record, f + 1));
            AppendJsonString(buffer_, value_);
        }
        buffer_ += ", \"inventory_no\": " + std::to_string(record.inventoryNo);
        // The non-numbers have no JSON number form: they go as the strings import reads back.
        // A zero keeps its sign only as a float: every JSON reader takes -0 for the integer 0.
        const std::string price = PriceText(record.price);
        buffer_ += ", \"price\": ";
        if (!std::isfinite(record.price)) {
            buffer_ += "\"" + price + "\"";
        } else if (record.price == 0 && std::signbit(record.price)) {
            buffer_ += "-0.0";
        } else {
            buffer_ += price;
        }
        buffer_ += format_ == ExchangeFormat::JsonLines ? "}\n" : "}";
    } else {
        Field(std::to_string(recordNo), true);
        for (int f = 0; f < kTextFieldCount; ++f) {
            value_.clear();
            AppendExchangeText(value_, FieldText(record, f + 1));
            Field(value_, false);
        }
        Field(std::to_string(record.inventoryNo), false);
        Field(PriceText(record.price), false);
        buffer_ += LineEnd(format_);
    }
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

// SPDX-License-Identifier: MIT
#pragma once
// The rows of the formats with a header row (csv, tsv), whatever parser splits their fields:
// the header matched to the columns, each row's fields counted and checked.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_raw_row.h"
#include "exchange/exchange_reader.h"

namespace tally {

// The rows of a table with a header row (csv, tsv): fields come one by one, then the row's end.
class TableRows {
  public:
    TableRows(ImportProblems& problems, const std::function<void(const ImportRow&)>& emit)
        : problems_(problems), emit_(emit) {}

    // A field whose text the parser keeps only until its next call: copied.
    void Field(std::string_view text, std::int64_t line) {
        if (RawValue* v = Next(text, line)) {
            // Over the room the column's last value left: most values are as long or shorter.
            v->own.resize(text.size());
            if (!text.empty()) std::memcpy(v->own.data(), text.data(), text.size());
            v->text = v->own;
        }
    }
    // A field whose text lasts until the row's end: read where it is.
    void FieldInPlace(std::string_view text, std::int64_t line) {
        if (RawValue* v = Next(text, line)) v->text = text;
    }

    // False when reading must stop.
    bool EndRow();

    bool InRow() const { return fields_ != 0; }

  private:
    // The column the next field fills, if any (none in the header row or past the columns).
    RawValue* Next(std::string_view text, std::int64_t line) {
        if (fields_ == 0) rowLine_ = line;
        RawValue* v = nullptr;
        if (!headerDone_) {
            header_.emplace_back(text);
        } else if (fields_ < columns_.size()) {
            v = &row_[static_cast<std::size_t>(columns_[fields_])];
            v->present = true;
        }
        ++fields_;
        return v;
    }
    bool TakeHeader();

    ImportProblems& problems_;
    const std::function<void(const ImportRow&)>& emit_;
    bool headerDone_ = false;
    std::vector<std::string> header_;
    std::vector<int> columns_;
    RawRow row_;
    ImportRow converted_;
    std::size_t fields_ = 0;
    std::int64_t rowLine_ = 1;
};

}  // namespace tally

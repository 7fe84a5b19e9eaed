// SPDX-License-Identifier: MIT
#pragma once
// Reads an exchange file (csv, tsv, json or jsonl) row by row, checking every value, in bounded
// memory: a value longer than kMaxValueBytes, a line of TSV longer than kMaxLineBytes and a stretch
// of JSON that long without a value are refused rather than held.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_format.h"
#include "exchange/exchange_values.h"
#include "storage/record.h"

namespace tally {

inline constexpr std::size_t kMaxValueBytes = 4096;
inline constexpr std::size_t kMaxLineBytes = 64 * 1024;

// One row as read: the line it starts on, its record number (0 when it has none), its values
// and which columns it gave (a column it did not give is empty in `record`).
struct ImportRow {
    std::int64_t line = 0;
    std::int64_t recordNo = 0;
    CollectionRecord record;
    std::array<bool, kColumnCount> given{};
};

// The problems found in one input, each as "FILE:LINE: field: what is wrong"; the first `limit`
// are kept to be shown, all are counted.
class ImportProblems {
  public:
    explicit ImportProblems(std::string fileName, std::size_t limit = 20)
        : fileName_(std::move(fileName)), limit_(limit) {}
    void Add(std::int64_t line, std::string_view field, std::string_view what);
    std::int64_t count() const { return count_; }
    const std::vector<std::string>& shown() const { return shown_; }
    // The kept lines, then how many more there were.
    void Report(std::ostream& err) const;

  private:
    std::string fileName_;
    std::size_t limit_;
    std::vector<std::string> shown_;
    std::int64_t count_ = 0;
};

// Reads every row of `in`, reporting each problem; a row without a problem goes to `row`. A
// malformed line, a bad header or an over-long value ends the reading, as nothing after it can
// be trusted. Columns are matched by header name (JSON: by key), any case, in any order. TSV
// reads a field that starts with a quote as quoted (quotes doubled inside), any other as it
// stands. JSON takes an integral number (1.0) for an integer and a number for a text, as its
// JSON text; its problems name the row's place in the array (.[2]) beside the line.
void ReadExchange(std::istream& in, ExchangeFormat format, ImportProblems& problems,
                  const std::function<void(const ImportRow&)>& row);

}  // namespace tally

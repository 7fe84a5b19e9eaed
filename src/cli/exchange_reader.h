#pragma once
// Reads an exchange file (csv, tsv or json) row by row, checking every value, in bounded memory:
// a value longer than kMaxValueBytes, a line of TSV longer than kMaxLineBytes and a stretch of
// JSON that long without a value are refused rather than held.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exchange_format.h"
#include "storage/record.h"

namespace tally {

inline constexpr std::size_t kMaxValueBytes = 4096;
inline constexpr std::size_t kMaxLineBytes = 64 * 1024;

// One row as read: the line it starts on, its record number (0 when it has none) and its values.
struct ImportRow {
    std::int64_t line = 0;
    std::int64_t recordNo = 0;
    CollectionRecord record;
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
// be trusted. Columns are matched by header name (JSON: by key), any case, in any order.
void ReadExchange(std::istream& in, ExchangeFormat format, ImportProblems& problems,
                  const std::function<void(const ImportRow&)>& row);

}  // namespace tally

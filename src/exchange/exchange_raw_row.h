// SPDX-License-Identifier: MIT
#pragma once
// A row as a parser found it, each column's value with the kind it came as, and its checking
// into an ImportRow: the one place every format's values are read by the same rules.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/exchange_format.h"
#include "exchange/exchange_reader.h"

namespace tally {

// How a value came: any text (csv, tsv) or a JSON value of one kind.
enum class Kind { Text, String, Integer, Number, Null, Other };

// `text` is the value, in `own` or in a parser's buffer that lasts until the row is converted.
struct RawValue {
    bool present = false;
    Kind kind = Kind::Text;
    std::string_view text;
    std::string own;
};
using RawRow = std::array<RawValue, kColumnCount>;

// Checks every value of `raw` into `out`, reporting each problem at `line`; whether the row
// holds none. `place` names the row where a line may hold many (JSON's ".[2]"), else is empty.
bool ConvertRow(const RawRow& raw, std::int64_t line, const std::string& place,
                ImportProblems& problems, ImportRow& out);

}  // namespace tally

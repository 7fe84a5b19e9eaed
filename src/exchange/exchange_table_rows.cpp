// SPDX-License-Identifier: MIT
#include "exchange/exchange_table_rows.h"

#include <optional>

namespace tally {

// Closes a row: the first one becomes the column map through TakeHeader, and a later one goes out
// through emit_ when its field count and its values pass, while a bad one is only reported and
// reading goes on.
bool TableRows::EndRow() {
    const std::size_t fields = fields_;
    fields_ = 0;
    if (!headerDone_) return TakeHeader();
    if (fields != columns_.size()) {
        problems_.Add(rowLine_, "row",
                      std::to_string(fields) + " fields where the header has " +
                          std::to_string(columns_.size()));
    } else if (ConvertRow(row_, rowLine_, "", problems_, converted_)) {
        emit_(converted_);
    }
    // Only the flags are cleared, so each value's own buffer keeps its room for the next row.
    for (RawValue& v : row_) v.present = false;
    return true;
}

bool TableRows::TakeHeader() {
    headerDone_ = true;
    bool ok = true;
    std::array<bool, kColumnCount> seen{};
    for (const std::string& name : header_) {
        const std::optional<int> column = FindColumn(name);
        if (!column) {
            problems_.Add(rowLine_, "header", "unknown column \"" + name + "\"");
            ok = false;
        } else if (seen[static_cast<std::size_t>(*column)]) {
            problems_.Add(rowLine_, "header", "column \"" + name + "\" given twice");
            ok = false;
        } else {
            seen[static_cast<std::size_t>(*column)] = true;
            // Position in the file to column: a header of price, name gives {10, 1}, so a row's
            // first field fills row_[10].
            columns_.push_back(*column);
        }
    }
    header_.clear();
    return ok;
}

}  // namespace tally

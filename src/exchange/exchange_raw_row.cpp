// SPDX-License-Identifier: MIT
#include "exchange/exchange_raw_row.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "exchange/exchange_values.h"

namespace tally {

namespace {

std::string& TextMember(CollectionRecord& r, int field) {
    static constexpr std::string CollectionRecord::*kMembers[kTextFieldCount] = {
        &CollectionRecord::name,  &CollectionRecord::company, &CollectionRecord::softwareType,
        &CollectionRecord::year,  &CollectionRecord::disks,   &CollectionRecord::diskType,
        &CollectionRecord::video, &CollectionRecord::sound};
    return r.*kMembers[field - 1];
}

// The integer an integral JSON number stands for (1.0, 2e1), as text; nothing for 1.5.
std::optional<std::string> IntegralText(std::string_view number) {
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    if (!(std::fabs(value) < 1e18) || value != std::trunc(value)) return std::nullopt;
    return std::to_string(static_cast<long long>(value));
}

// A JSON number's text without a fraction of zeros ("1.0", "12.00" become "1", "12"); any other,
// with an exponent or a fraction that is not all zeros, as written.
std::string_view TextOfNumber(std::string_view number) {
    const std::size_t point = number.find('.');
    if (point == std::string_view::npos || point == 0) return number;
    const std::string_view fraction = number.substr(point + 1);
    if (fraction.empty() || fraction.find_first_not_of('0') != std::string_view::npos)
        return number;
    return number.substr(0, point);
}

}  // namespace

bool ConvertRow(const RawRow& raw, std::int64_t line, const std::string& place,
                ImportProblems& problems, ImportRow& out) {
    out.line = line;
    out.recordNo = 0;
    out.record.inventoryNo = 0;
    out.record.price = 0;
    bool ok = true;
    std::string why;
    std::string integralNumber;
    for (int c = 0; c < kColumnCount; ++c) {
        const RawValue& v = raw[static_cast<std::size_t>(c)];
        out.given[static_cast<std::size_t>(c)] = v.present;
        if (!v.present || v.kind == Kind::Null) {
            // A text not given is blank, emptied in place: the texts keep their room from row
            // to row. A text given is written whole below.
            if (c >= kFirstTextColumn && c < kFirstTextColumn + kTextFieldCount) {
                const int field = c - kFirstTextColumn + 1;
                TextMember(out.record, field)
                    .assign(static_cast<std::size_t>(kTextWidths[field - 1]), ' ');
            }
            continue;
        }
        why.clear();
        // Only the two integer columns read a value as an integer.
        std::optional<std::string_view> integral;
        if (c != kRecordColumn && c != kInventoryColumn) {
        } else if (v.kind == Kind::Text || v.kind == Kind::String || v.kind == Kind::Integer) {
            // A string that holds an integer is one, as tools that write every value as a
            // string give it ("inventory_no": "5").
            integral = v.text;
        } else if (v.kind == Kind::Number) {
            if (std::optional<std::string> text = IntegralText(v.text)) {
                integralNumber = std::move(*text);
                integral = integralNumber;
            }
        }
        if (c == kRecordColumn) {
            if (integral) {
                ParseRecordNumber(*integral, out.recordNo, why);
            } else {
                why = v.kind == Kind::Number ? std::string(v.text) + " is not a record number"
                                             : "expected an integer";
            }
        } else if (c == kInventoryColumn) {
            if (integral) {
                ParseInventory(*integral, out.record.inventoryNo, why);
            } else {
                why = v.kind == Kind::Number ? std::string(v.text) + " is not an integer"
                                             : "expected an integer";
            }
        } else if (c == kPriceColumn) {
            if (v.kind != Kind::Other) {
                ParsePrice(v.text, out.record.price, why);
            } else {
                why = "expected a number";
            }
        } else {
            const int field = c - kFirstTextColumn + 1;
            // A number stands for its own JSON text, as tools that guess types write "disks": 2;
            // one written with a fraction of zeros (1.0) for the text it was made from (1).
            if (v.kind == Kind::Number) {
                StoredText(TextOfNumber(v.text), kTextWidths[field - 1],
                           TextMember(out.record, field), why);
            } else if (v.kind != Kind::Other) {
                StoredText(v.text, kTextWidths[field - 1], TextMember(out.record, field), why);
            } else {
                why = "expected a text";
            }
        }
        if (!why.empty()) {
            problems.Add(line, place.empty() ? ColumnName(c) : place + ": " + ColumnName(c), why);
            ok = false;
        }
    }
    return ok;
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// The full-screen search's rules: which records a field's prefix finds.
#include <cstdint>
#include <string>

#include "search/case_fold.h"
#include "search/real_text_prefix.h"
#include "storage/record.h"

namespace tally {

// The search text as every record is compared with it: T as typed, upper-cased a to z only (the
// full-screen search's case rule, search/case_fold.h), its length n, and T without its outer spaces
// for the number keys, which must equal the whole key when it is shorter than n. The price key is
// prepared once for all records.
struct SearchKey {
    int field = 0;
    std::string text;
    std::string trimmed;
    bool whole = false;
    RealTextPrefix price;
};
SearchKey MakeKey(int searchField, const std::string& searchText);

// Whether the record's field begins with the key: a text field as stored, padding included,
// upper-cased; a number field by its display form without spaces. Field 0 matches every record.
// Decided from the record's stored bytes.
inline bool Matches(const std::uint8_t* record, const SearchKey& key);

// The number keys, out of line: they are rarer than the text ones.
bool InventoryMatches(const std::uint8_t* record, const SearchKey& key);

inline bool Matches(const std::uint8_t* record, const SearchKey& key) {
    if (key.field == 0) return true;
    if (key.field <= kTextFieldCount) {
        const std::size_t n = key.text.size();
        if (n > static_cast<std::size_t>(kTextWidths[key.field - 1])) return false;
        const auto* stored = reinterpret_cast<const char*>(record) + kTextOffsets[key.field - 1];
        for (std::size_t i = 0; i < n; ++i) {
            if (FoldCase(stored[i], CaseRule::AToZ) != key.text[i]) return false;
        }
        return true;
    }
    if (key.field == kPriceField) return key.price.Matches(StoredPrice(record));
    return InventoryMatches(record, key);
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "search/search_key.h"

#include <charconv>
#include <string_view>

#include "machine/numbers_and_text.h"

namespace tally {

// A number key is its display form without spaces; one shorter than n is whole, so it cannot
// equal a text of length n.
bool InventoryMatches(const std::uint8_t* record, const SearchKey& key) {
    // The display form without its leading space is the plain decimal digits and sign.
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, StoredInventory(record)).ptr;
    const std::string_view number(digits, static_cast<std::size_t>(end - digits));
    return key.whole ? number == key.trimmed : number.starts_with(key.trimmed);
}

SearchKey MakeKey(int searchField, const std::string& searchText) {
    SearchKey key;
    key.field = searchField;
    key.text = FoldCase(searchText, CaseRule::AToZ);
    key.trimmed = Trim(key.text);
    key.whole = key.trimmed.size() < key.text.size();
    // Upper-cased forms, so that a price shown as "NaN" or "Inf" is found however its letters
    // are typed; digits, signs and the "E" of an exponent are upper case already.
    if (searchField == kPriceField) key.price = RealTextPrefix(key.trimmed, key.whole);
    return key;
}

}  // namespace tally

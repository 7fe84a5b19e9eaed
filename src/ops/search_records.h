#pragma once
#include <cstdint>
#include <string>

#include "machine/real_text_prefix.h"
#include "ops/program.h"

namespace tally {

// The search text as every record is compared with it: T as typed (already upper-cased), its
// length n, and T without its outer spaces for the number keys, which must equal the whole key
// when it is shorter than n. The price key is prepared once for all records.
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
bool Matches(const std::uint8_t* record, const SearchKey& key);
bool Matches(const CollectionRecord& record, const SearchKey& key);

// One pass over the file: firstMatch, lastMatch and totalPrice of the records whose field
// begins with searchText (already upper-cased); field 0 takes every record.
void FindMatches(Program& p, int searchField, const std::string& searchText);

// The Search Collection menu: find records by a field's prefix, or change one by number.
void SearchMenu(Program& p);
// Picks a field, asks for the text it should begin with and browses the matches; repeats until
// the field menu is left.
void SearchRecords(Program& p);

}  // namespace tally

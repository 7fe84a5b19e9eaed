#pragma once
#include <string>

#include "ops/program.h"

namespace tally {

// The search text as every record is compared with it: T as typed (already upper-cased), its
// length n, and T without its outer spaces for the number keys. Holds a reference to T.
struct SearchKey {
    int field;
    const std::string& text;
    std::string trimmed;
};
SearchKey MakeKey(int searchField, const std::string& searchText);

// Whether the record's field begins with the key: a text field as stored, padding included,
// upper-cased; a number field by its display form without spaces. Field 0 matches every record.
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

// SPDX-License-Identifier: MIT
#pragma once
// A collection against a reference list: which titles of the list it holds, which it lacks,
// which records the list does not name, and which titles it holds more than once.
#include <cstdint>
#include <string>
#include <vector>

#include "reports/datafile_reader.h"
#include "storage/record.h"

namespace tally {

// The entries of a list that are one title: its disks and versions ("(Disk 1 of 4)", "v1.1").
struct ListedTitle {
    std::string title;                  // as the list writes it (UTF-8)
    std::string year;                   // of its first entry that has one
    std::string publisher;              // likewise
    std::vector<std::size_t> entries;   // indices into the list's entries, in list order
    std::vector<std::int64_t> holders;  // the records that hold it, in record order
};

struct Comparison {
    std::vector<ListedTitle> titles;  // in the order of their first entries
    // Per record (index = record number - 1): the title it holds, or kNoTitle.
    std::vector<std::size_t> titleOfRecord;
    static constexpr std::size_t kNoTitle = static_cast<std::size_t>(-1);

    std::size_t OwnedCount() const;
    std::size_t MissingCount() const;
    std::size_t ExtraCount() const;
    std::size_t DuplicateCount() const;
};

// Each record matches the listed title whose name is its name (ignoring case, accents,
// punctuation and a moved article; a name that fills its field as the beginning of a longer
// one), narrowed by year and company where both sides have them. Among several, it takes the
// closest: a whole name before a beginning, then the most agreeing of year and company, then
// one that no record holds yet, then the first listed.
Comparison CompareWithList(const std::vector<CollectionRecord>& records, const Datafile& list);

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// A collection against a reference list: which titles of the list it holds, which records are
// near a title (the same title of another year or company, or without its subtitle), which
// titles it lacks, which records the list does not name, which titles it holds more than once,
// and the entries that are not the product itself (demos, betas ...), which are kept apart.
//
// The list is read into its titles alone; then the collection's records go by one at a time,
// and of each only its number and what it matched are kept.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "reports/datafile_reader.h"
#include "search/title_key.h"
#include "storage/record.h"

namespace tally {

// The entries of a list that are one title: its disks, versions and revisions ("(Disk 1 of 4)",
// "v1.1", "r88", "rev A").
struct ListedTitle {
    std::string title;      // as the list writes it (UTF-8)
    std::string year;       // of its first entry that has one
    std::string publisher;  // likewise
    std::string kind;       // empty for the product; else what the name says it is ("demo")
    std::size_t entries = 0;
    std::int64_t line = 0;              // where its first entry is in the list
    std::vector<std::int64_t> holders;  // the records that hold it, in record order
    std::size_t nearRecords = 0;        // the records near it
};

enum class MatchKind : std::uint8_t { None, Owned, Near, Apart };

struct RecordMatch {
    MatchKind kind = MatchKind::None;
    std::size_t title = static_cast<std::size_t>(-1);
};

class Comparison : public DatafileSink {
  public:
    static constexpr std::size_t kNoTitle = static_cast<std::size_t>(-1);

    // First the list, entry by entry; then Index(); then the records in their order.
    void ListName(const std::string& name) override { listName_ = name; }
    void Entry(const DatafileEntry& entry) override;
    void Index();
    // A record as stored (117 bytes), or decoded; it is given the next record number.
    RecordMatch AddRecord(const std::uint8_t* record);
    RecordMatch AddRecord(const CollectionRecord& record);

    const std::string& listName() const { return listName_; }
    const std::vector<ListedTitle>& titles() const { return titles_; }
    std::int64_t recordCount() const { return static_cast<std::int64_t>(matches_.size()); }
    RecordMatch MatchOf(std::int64_t recordNo) const;

    // What differs between a near record and its title, strongest first: "subtitle left out",
    // "year differs by 1", "company differs", "numeral", "punctuation". The texts as stored.
    std::string NearReason(std::string_view name, std::string_view company, std::string_view year,
                           std::size_t title) const;

    std::size_t TitleCount() const;      // of the product (the kinds apart not counted)
    std::size_t OwnedCount() const;      // titles held
    std::size_t NearCount() const;       // titles not held that a record is near
    std::size_t MissingCount() const;    // titles neither held nor near
    std::size_t ExtraCount() const;      // records the list does not name
    std::size_t NearRecordCount() const;
    std::size_t DuplicateCount() const;  // titles held more than once
    std::size_t ApartCount() const;      // titles of the kinds apart

  private:
    struct TitleKeys {
        TitleKey key;
        std::string mainCore;  // the core before its subtitle (" - ", ": "); empty without one
        std::vector<std::string> years;
        std::vector<std::string> companies;  // the whole publisher's key and each of "A - B"'s
    };
    RecordMatch Match(std::string_view name, std::string_view company,
                      std::string_view year) const;
    RecordMatch Record(RecordMatch match);

    std::string listName_;
    std::vector<ListedTitle> titles_;
    std::vector<TitleKeys> keys_;
    // While the list is read: a title's place by its core, publisher and kind; and the one
    // before, which most often is the same title.
    std::unordered_map<std::string, std::size_t> byGroup_;
    std::size_t last_ = kNoTitle;
    std::string lastTitle_, lastPublisher_, lastKind_;
    // The titles by core and by core before the subtitle, sorted.
    std::vector<std::pair<std::string_view, std::size_t>> index_, subtitleIndex_;
    // Per record (index = record number - 1): its MatchKind in the top two bits, its title below.
    std::vector<std::uint32_t> matches_;
};

// The whole of it at once, for tests and benchmarks.
Comparison CompareWithList(const std::vector<CollectionRecord>& records, const Datafile& list);

}  // namespace tally

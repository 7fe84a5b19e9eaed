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
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "reports/datafile_reader.h"
#include "search/title_key.h"
#include "storage/record.h"

namespace tally {

// Room for many short texts that stay where they are put: blocks of a megabyte, each text
// after the one before, none freed before all are. A list's millions of titles and keys cost
// their bytes and no more, where a string each would cost its allocation besides.
class TextArena {
  public:
    // The parts one after the other, each ended by a NUL; `ends` is where each one ends.
    const char* Pack(std::initializer_list<std::string_view> parts, std::uint16_t* ends);

  private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0, size_ = 0;
};

// The entries of a list that are one title: its disks, versions and revisions ("(Disk 1 of 4)",
// "v1.1", "r88", "rev A"). Its texts are kept in the comparison's arena, as a list may have
// millions.
class ListedTitle {
  public:
    std::string_view title() const { return Part(0); }      // as the list writes it (UTF-8)
    std::string_view year() const { return Part(1); }       // of its first entry that has one
    std::string_view publisher() const { return Part(2); }  // likewise
    // Empty for the product; else what the name says it is ("demo", "demo-playable", "Beta").
    std::string_view kind() const { return Part(3); }

    std::uint32_t entries = 0;
    std::uint32_t holderCount = 0;  // the records that hold it (or, of a kind apart, are it)
    std::uint32_t nearRecords = 0;  // the records near it
    std::uint32_t index = 0;        // its place among the list's titles

  private:
    friend class Comparison;
    std::string_view Part(int part) const {
        const std::size_t at = part == 0 ? 0 : ends_[part - 1] + 1u;
        return {texts_ + at, ends_[part] - at};
    }
    const char* texts_ = "\0\0\0";          // the four, each ended by a NUL
    std::uint16_t ends_[4] = {0, 1, 2, 3};  // where each ends in texts_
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
    // A deque, which grows without copying what it holds (a list may have millions).
    const std::deque<ListedTitle>& titles() const { return titles_; }
    // The records that hold a title (or are one of a kind apart), in record order.
    std::vector<std::int64_t> Holders(std::size_t title) const;
    std::int64_t recordCount() const { return static_cast<std::int64_t>(matches_.size()); }
    RecordMatch MatchOf(std::int64_t recordNo) const;

    // What differs between a near record and its title, strongest first: "subtitle left out",
    // "year differs by 1", "company differs", "numeral", "punctuation". The texts as stored.
    std::string NearReason(std::string_view name, std::string_view company, std::string_view year,
                           std::size_t title) const;

    std::size_t TitleCount() const;    // of the product (the kinds apart not counted)
    std::size_t OwnedCount() const;    // titles held
    std::size_t NearCount() const;     // titles not held that a record is near
    std::size_t MissingCount() const;  // titles neither held nor near
    std::size_t ExtraCount() const;    // records the list does not name
    std::size_t NearRecordCount() const;
    std::size_t DuplicateCount() const;  // titles held more than once
    std::size_t ApartCount() const;      // titles of the kinds apart

  private:
    // What matching needs of a title, packed in the arena: its core, article and core before its
    // subtitle (" - ", ": "; empty without one), its years (four bytes each) and its
    // companies' keys (the whole publisher's and each of "A - B"'s), each part ended by a NUL;
    // whether it is of a kind apart, and which title it is.
    struct TitleKeys {
        const char* packed = nullptr;
        std::uint16_t ends[5] = {};  // where each part ends in packed
        bool apart = false;
        std::uint32_t title = 0;
        std::string_view Part(int part) const {
            const std::size_t at = part == 0 ? 0 : ends[part - 1] + 1u;
            return {packed + at, ends[part] - at};
        }
        std::string_view core() const { return Part(0); }
        std::string_view article() const { return Part(1); }
        std::string_view mainCore() const { return Part(2); }
        std::string_view years() const { return Part(3); }
        std::string_view companies() const { return Part(4); }  // separated by '\x1e'
        void AddYear(std::string_view year, TextArena& arena);
    };
    // A title's place among those read so far, by its core, publisher and kind.
    std::size_t FindGroup(std::uint64_t hash, std::string_view core, std::string_view publisher,
                          bool apart) const;
    void AddGroup(std::uint64_t hash, std::size_t title);
    RecordMatch Match(std::string_view name, std::string_view company, std::string_view year) const;
    RecordMatch Record(RecordMatch match);
    void SetText(ListedTitle& title, int part, std::string_view text);

    std::string listName_;
    std::deque<ListedTitle> titles_;
    TextArena texts_;  // the titles' texts and keys
    // Each title's keys: while the list is read in list order, then sorted by core, so that
    // the titles a cut name begins are one range.
    std::deque<TitleKeys> keys_;
    // While the list is read: the titles by the hash of their core, publisher and kind (open
    // addressing, at most half full), each title's hash; and the title before, which most often
    // is the same title.
    std::vector<std::uint32_t> slots_;
    std::vector<std::uint32_t> hashes_;  // the low half of each hash, all a slot needs
    std::size_t last_ = kNoTitle;
    std::string lastTitle_, lastPublisher_, lastKind_;
    // Once sorted, each title's place among the keys; the places by core before the subtitle,
    // sorted.
    std::vector<std::uint32_t> place_;
    std::vector<std::pair<std::string_view, std::uint32_t>> subtitleIndex_;
    // Per record (index = record number - 1): its MatchKind in the top two bits, its title below.
    std::vector<std::uint32_t> matches_;
    // The second and later holders of a title held more than once.
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> moreHolders_;
    std::deque<std::uint32_t> firstHolder_;  // per title, 0 when none
};

// The whole of it at once, for tests and benchmarks.
Comparison CompareWithList(const std::vector<CollectionRecord>& records, const Datafile& list);

}  // namespace tally

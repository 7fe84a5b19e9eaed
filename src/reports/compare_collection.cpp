// SPDX-License-Identifier: MIT
#include "reports/compare_collection.h"

#include <algorithm>
#include <memory>
#include <tuple>

#include "machine/cp437.h"
#include "machine/numbers_and_text.h"
#include "reports/datafile_name.h"

namespace tally {

namespace {

// Groups the entries of a reference list into titles, then matches collection records against them
// and counts what is held, near, missing or extra. Entry finds or makes an entry's title through a
// hash table and packs its texts and keys into the arena; Index then sorts the keys by core. From
// then on Match searches the sorted keys and the subtitle index, and Record files the outcome
// under the next record number and raises the title's counters. Match reads those counters to
// settle ties, so the order of the records affects the result. Entries must all come before Index,
// and records after it.
constexpr std::uint32_t kTitleBits = 30;
// Also the value that is no title: it marks a free slot in slots_ and, in matches_, a record that
// matched nothing. Title numbers therefore stay below it.
constexpr std::uint32_t kTitleMask = (1u << kTitleBits) - 1;

// The list's text is UTF-8 checked by the XML parser; a stray byte stands for itself.
std::u32string FromUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow; a continuation byte on its own is below 0xC0,
        // gets 0 and is passed through as it is.
        const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        // A sequence that the end of the text breaks off is taken byte by byte, so the loop below
        // never reads past the text.
        if (extra == 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
            out += lead;
            ++i;
            continue;
        }
        // Keeps the lead's payload bits: 5, 4 or 3 of them for 1, 2 or 3 bytes more. For C3 A9,
        // 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 gives 0xE9.
        char32_t ch = lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            ch = (ch << 6) |
                 (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        out += ch;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// A stored text without its padding, as Unicode.
std::u32string FromStored(std::string_view stored, bool& fills) {
    std::size_t end = stored.size();
    while (end > 0 && stored[end - 1] == ' ') --end;
    // A text whose last byte is no space takes up its whole field and may have been cut there;
    // callers then accept a listed name that goes on. A field of spaces alone gives an empty text
    // and false.
    fills = end == stored.size();
    std::u32string out;
    out.reserve(end);
    for (std::size_t i = 0; i < end; ++i)
        out += Cp437ToUnicode(static_cast<std::uint8_t>(stored[i]));
    return out;
}

// Fields count from 1, the offset and width tables from 0. The view points into the record's own
// bytes, padding included, which FromStored needs to tell whether the text fills its field.
std::string_view Stored(const std::uint8_t* record, int field) {
    return {reinterpret_cast<const char*>(record) + kTextOffsets[field - 1],
            static_cast<std::size_t>(kTextWidths[field - 1])};
}

// The companies' keys of a publisher, separated by '\x1e': the whole publisher's (`whole`, made
// already) and each of "A - B"'s.
std::string CompanyKeys(std::string_view publisher, std::string whole) {
    std::string keys;
    auto add = [&](const std::string& key) {
        if (key.empty()) return;
        // Looks through the keys already packed, one between each pair of separators, so that a
        // key is stored once even when several parts of the publisher give the same one.
        for (std::size_t at = 0; at <= keys.size();) {
            std::size_t end = keys.find('\x1e', at);
            if (end == std::string::npos) end = keys.size();
            if (keys.compare(at, end - at, key) == 0 && end > at) return;
            at = end + 1;
        }
        if (!keys.empty()) keys += '\x1e';
        keys += key;
    };
    // The whole publisher's key goes in first because FindGroup takes the text before the first
    // separator as the title's publisher.
    add(whole);
    if (publisher.find(" - ") == std::string_view::npos) return keys;
    for (std::size_t at = 0;;) {
        const std::size_t dash = publisher.find(" - ", at);
        if (dash == std::string_view::npos) {
            add(MakeCompanyKey(FromUtf8(publisher.substr(at))));
            break;
        }
        add(MakeCompanyKey(FromUtf8(publisher.substr(at, dash - at))));
        at = dash + 3;
    }
    return keys;
}

// Calls `each` with every key of packed companies.
template <typename Each>
bool AnyCompany(std::string_view companies, Each&& each) {
    // Stops at the first key that `each` accepts. With no companies it is never called and the
    // answer is false, so callers check for an empty list first where unknown must not count as
    // differing.
    for (std::size_t at = 0; at < companies.size();) {
        std::size_t end = companies.find('\x1e', at);
        if (end == std::string_view::npos) end = companies.size();
        if (each(companies.substr(at, end - at))) return true;
        at = end + 1;
    }
    return false;
}

// Only narrows the search: FindGroup compares the core, publisher and kind themselves, so two
// titles with one hash stay two titles.
std::uint64_t GroupHash(std::string_view core, std::string_view publisher, bool apart) {
    const std::hash<std::string_view> hash;
    return hash(core) * 31 + hash(publisher) * 7 + (apart ? 1 : 0);
}

// The title before its subtitle: "Speedball 2" of "Speedball 2 - Brutal Deluxe".
std::string_view MainTitle(std::string_view title) {
    const std::size_t dash = title.find(" - "), colon = title.find(": ");
    // npos is the largest value, so the smaller of the two is whichever separator comes first, or
    // npos when there is neither. For "Speedball 2 - Brutal Deluxe" the dash is at 11 and the
    // first 11 bytes are returned.
    const std::size_t at = std::min(dash, colon);
    return at == std::string_view::npos ? std::string_view() : title.substr(0, at);
}

// How a record stands against one title.
enum class TitleLevel { Subtitle, Prefix, Exact };

// What is known of a record's year and company against one title. companyAgrees has a meaning only
// when companyKnown is set: a company missing on either side counts neither for nor against.
struct Agreement {
    YearComparison year;
    bool companyKnown = false;
    bool companyAgrees = false;
};

}  // namespace

// A text of the list is at most 64 KiB in all: a title's parts have 16-bit ends.
std::string_view Bounded(std::string_view text) {
    return text.substr(0, 16000);
}

// The parts may lie in the arena themselves, as when SetText and AddYear repack a title: the new
// copy goes to unused room and the old bytes stay readable. The earlier copy is not reclaimed
// until the arena goes.
const char* TextArena::Pack(std::initializer_list<std::string_view> parts, std::uint16_t* ends) {
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    std::size_t size = 0;
    for (std::string_view part : parts) size += Bounded(part).size() + 1;
    // What is left of the old block is given up when the parts don't fit, as they must lie in one
    // piece. Adding a block moves only the pointers to the blocks, so views into older ones stay
    // valid.
    if (blocks_.empty() || size_ - used_ < size) {
        size_ = std::max(kBlock, size);
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size_));
        used_ = 0;
    }
    char* const start = blocks_.back().get() + used_;
    char* at = start;
    for (std::string_view part : parts) {
        part = Bounded(part);
        std::copy(part.begin(), part.end(), at);
        at += part.size();
        *ends++ = static_cast<std::uint16_t>(at - start);
        *at++ = '\0';
    }
    used_ += size;
    return start;
}

void Comparison::SetText(ListedTitle& title, int part, std::string_view text) {
    // The views are taken before Pack overwrites ends_, which they are computed from. The parts
    // are 0 title, 1 year, 2 publisher and 3 kind.
    std::string_view parts[4] = {title.title(), title.year(), title.publisher(), title.kind()};
    parts[part] = text;
    title.texts_ = texts_.Pack({parts[0], parts[1], parts[2], parts[3]}, title.ends_);
}

void Comparison::TitleKeys::AddYear(std::string_view year, TextArena& arena) {
    if (year.size() != 4) return;  // what is not four characters is no year to compare
    // Years are packed without separators, four bytes each: "1990" and "1991" make "19901991",
    // read at 0 and 4. A year already there returns early and costs no new copy in the arena.
    const std::string_view kept = years();
    for (std::size_t at = 0; at < kept.size(); at += 4)
        if (kept.substr(at, 4) == year) return;
    const std::string years = std::string(kept) + std::string(year);
    packed = arena.Pack({core(), article(), mainCore(), years, companies()}, ends);
}

// Probes slot by slot from the hash until the title or a free slot turns up. AddGroup keeps at
// least half the slots free, so the loop always ends. It reads keys_ by title number, which holds
// only until Index sorts them.
std::size_t Comparison::FindGroup(std::uint64_t hash, std::string_view core,
                                  std::string_view publisher, bool apart) const {
    if (slots_.empty()) return kNoTitle;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint32_t t = slots_[at];
        if (t == kTitleMask) return kNoTitle;
        // The stored low 32 bits turn away most other titles without reading their keys from the
        // arena.
        if (hashes_[t] != static_cast<std::uint32_t>(hash)) continue;
        const TitleKeys& keys = keys_[t];
        const std::string_view companies = keys.companies();
        const std::string_view whole = companies.substr(0, companies.find('\x1e'));
        if (keys.core() == core && whole == publisher && keys.apart == apart) return t;
    }
}

// The title must be the newest one: its hash is appended, and the position in hashes_ is its title
// number.
void Comparison::AddGroup(std::uint64_t hash, std::size_t title) {
    hashes_.push_back(static_cast<std::uint32_t>(hash));
    // The first title makes 1024 slots; the 513th, as 2 * 513 is above 1024, makes 2048. The size
    // stays a power of two, so that `& mask` can stand for the remainder.
    if (2 * hashes_.size() > slots_.size()) {
        slots_.assign(slots_.empty() ? 1024 : 2 * slots_.size(), kTitleMask);
        const std::size_t mask = slots_.size() - 1;
        // The new hash is already in hashes_, so this loop places the new title along with the old
        // ones, and the early return keeps it from being added twice.
        for (std::size_t t = 0; t < hashes_.size(); ++t) {
            std::size_t at = hashes_[t] & mask;
            while (slots_[at] != kTitleMask) at = (at + 1) & mask;
            slots_[at] = static_cast<std::uint32_t>(t);
        }
        return;
    }
    const std::size_t mask = slots_.size() - 1;
    // Uses the full hash where the rebuild above has only its low half. Both give the same slot,
    // as the limit on titles keeps the mask within 32 bits.
    std::size_t at = hash & mask;
    while (slots_[at] != kTitleMask) at = (at + 1) & mask;
    slots_[at] = static_cast<std::uint32_t>(title);
}

void Comparison::Entry(const DatafileEntry& entry) {
    const EntryName fromName = SplitEntryName(entry.name);
    // Most lists repeat the name as the description.
    const EntryName split = entry.description.empty() || entry.description == entry.name
                                ? fromName
                                : SplitEntryName(entry.description);
    // The entry's own year and manufacturer come first, then what its description says, then its
    // name.
    std::string year(TrimSpaces(entry.year));
    if (year.empty()) year = !split.year.empty() ? split.year : fromName.year;
    std::string publisher(TrimSpaces(entry.manufacturer));
    if (publisher.empty())
        publisher = !split.publisher.empty() ? split.publisher : fromName.publisher;
    const std::string& kind = !split.kind.empty() ? split.kind : fromName.kind;

    // Disks and versions are one title: the same name by the same publisher, of one kind.
    std::size_t t;
    // Compares the plain texts, so that a run of disks of one title skips making keys and hashing.
    if (last_ != kNoTitle && split.title == lastTitle_ && publisher == lastPublisher_ &&
        kind == lastKind_) {
        t = last_;
    } else {
        TitleKey key = MakeTitleKey(FromUtf8(split.title));
        // A title that leaves no core can't be matched, so the entry is dropped; last_ still
        // stands for the title before it.
        if (key.core.empty()) return;
        std::string publisherKey = MakeCompanyKey(FromUtf8(publisher));
        // Grouping asks only whether there is a kind, not which. A "demo" and a "Beta" of the same
        // core and publisher become one title, which shows the kind of the first.
        const bool apart = !kind.empty();
        const std::uint64_t hash = GroupHash(key.core, publisherKey, apart);
        t = FindGroup(hash, key.core, publisherKey, apart);
        if (t == kNoTitle) {
            // The next title's number would be kTitleMask, which is taken as the mark for none.
            if (titles_.size() >= kTitleMask) throw DatafileError(entry.line, "too many titles");
            t = titles_.size();
            ListedTitle& title = titles_.emplace_back();
            title.texts_ = texts_.Pack({split.title, year, publisher, kind}, title.ends_);
            title.index = static_cast<std::uint32_t>(t);
            std::string mainCore;
            const std::string_view main = MainTitle(split.title);
            if (!main.empty()) {
                mainCore = MakeTitleKey(FromUtf8(main)).core;
                // A main title with the same core as the whole one adds nothing, so it is left out
                // of the subtitle index that Index builds.
                if (mainCore == key.core) mainCore.clear();
            }
            const std::string companies = CompanyKeys(publisher, std::move(publisherKey));
            TitleKeys keys;
            // A title's first year is packed with it, not added to it after.
            const std::string_view firstYear = year.size() == 4 ? std::string_view(year) : "";
            keys.packed =
                texts_.Pack({key.core, key.article, mainCore, firstYear, companies}, keys.ends);
            keys.apart = apart;
            keys.title = static_cast<std::uint32_t>(t);
            // titles_, keys_, firstHolder_ and hashes_ each grow by one here, so that one title
            // number serves for all four.
            keys_.push_back(keys);
            firstHolder_.push_back(0);
            AddGroup(hash, t);
        }
        last_ = t;
        lastTitle_ = split.title;
        lastPublisher_ = publisher;
        lastKind_ = kind;
    }
    // The title shows the first year found, while its keys gather each different four-character
    // year of its entries, so that a record of a later release can agree too.
    ListedTitle& title = titles_[t];
    ++title.entries;
    if (title.year().empty() && !year.empty()) SetText(title, 1, year);
    if (title.publisher().empty() && !publisher.empty()) SetText(title, 2, publisher);
    if (!year.empty()) keys_[t].AddYear(year, texts_);
}

// Turns the keys from list order into core order. After this keys_[t] is no longer title t: place_
// leads from a title to its keys, and the `title` in the keys leads back. With the hash table
// emptied as well, no Entry may follow.
void Comparison::Index() {
    slots_ = {};
    hashes_ = {};
    if (!place_.empty()) return;  // indexed already
    // Equal cores stay in list order through the title number, so the order doesn't depend on how
    // the sort treats equals.
    std::sort(keys_.begin(), keys_.end(), [](const TitleKeys& a, const TitleKeys& b) {
        const int c = a.core().compare(b.core());
        return c < 0 || (c == 0 && a.title < b.title);
    });
    place_.assign(keys_.size(), 0);
    for (std::size_t at = 0; at < keys_.size(); ++at)
        place_[keys_[at].title] = static_cast<std::uint32_t>(at);
    // The index holds views of the main cores in the arena, not copies; they stay valid because
    // packed bytes don't move. Sorting the pairs puts equal main cores side by side.
    subtitleIndex_.clear();
    for (std::size_t at = 0; at < keys_.size(); ++at)
        if (!keys_[at].mainCore().empty())
            subtitleIndex_.emplace_back(keys_[at].mainCore(), static_cast<std::uint32_t>(at));
    std::sort(subtitleIndex_.begin(), subtitleIndex_.end());
}

// Weighs each title that could be the record's and returns the strongest, or None. It changes
// nothing itself: Record does the counting, and the counts in turn decide later ties.
RecordMatch Comparison::Match(std::string_view storedName, std::string_view storedCompany,
                              std::string_view storedYear) const {
    bool nameCut = false, companyCut = false;
    const std::u32string name = FromStored(storedName, nameCut);  // before nameCut is read
    const TitleKey key = MakeTitleKey(name, nameCut);
    if (key.core.empty()) return {};
    const std::string company = MakeCompanyKey(FromStored(storedCompany, companyCut));
    const std::string_view year = TrimSpaces(storedYear);

    // Strongest first: the product before a kind apart, owned before near, the whole title
    // before a beginning before the title without its subtitle, fewer differences, more
    // agreements, the nearer year, a title no record holds yet, the first listed. A cut name
    // begins hundreds of titles in a large list: the first six are weighed first, the holders
    // read only on a tie, and a company only where agreeing could make the title the best.
    using Strength = std::tuple<bool, bool, int, int, int, int>;
    RecordMatch best;
    // Compared from left to right, larger being better, which is why differences and distances are
    // negated. An exact title whose year differs by 1 and whose company agrees is {true, false, 2,
    // -1, 1, -1}. It beats a title matched without its subtitle, where year and company both
    // agree, at the third place, 2 against 0.
    Strength bestStrength{};
    std::ptrdiff_t bestLoad = 0;  // the best's holders and near records, negated
    auto strength = [](const TitleKeys& listed, TitleLevel level, const Agreement& agreement) {
        const bool yearDiffers = agreement.year.agreement == YearAgreement::Differ;
        const bool companyDiffers = agreement.companyKnown && !agreement.companyAgrees;
        // A title found only without its subtitle is at best near, however well the year and
        // company agree.
        const bool owned = level != TitleLevel::Subtitle && !yearDiffers && !companyDiffers;
        const int differences = int{yearDiffers} + int{companyDiffers};
        const int agreements = int{agreement.year.agreement == YearAgreement::Agree} +
                               int{agreement.companyKnown && agreement.companyAgrees};
        return Strength{!listed.apart, owned,      static_cast<int>(level),
                        -differences,  agreements, -agreement.year.difference};
    };
    auto consider = [&](const TitleKeys& listed, TitleLevel level) {
        Agreement agreement;
        // Any year of the title that agrees; else the nearest that differs.
        const std::string_view years = listed.years();
        // Among years that differ by 3 and by 1 the 1 is kept; a year that agrees replaces either
        // and is not replaced again. Years that can't be compared leave the result as it was.
        for (std::size_t at = 0; at < years.size(); at += 4) {
            const YearComparison c = CompareYears(year, years.substr(at, 4));
            YearComparison& kept = agreement.year;
            if (c.agreement == YearAgreement::Agree ||
                (c.agreement == YearAgreement::Differ &&
                 (kept.agreement == YearAgreement::Unknown ||
                  (kept.agreement == YearAgreement::Differ && c.difference < kept.difference))))
                if (kept.agreement != YearAgreement::Agree) kept = c;
        }
        if (!company.empty() && !listed.companies().empty()) {
            agreement.companyKnown = true;
            agreement.companyAgrees = true;  // at best
            // Agreement can only raise the strength, so a title that falls short even with it is
            // dropped before its company keys are compared.
            if (best.title != kNoTitle && strength(listed, level, agreement) < bestStrength) return;
            agreement.companyAgrees = AnyCompany(listed.companies(), [&](std::string_view c) {
                return MatchCompany(company, companyCut, c);
            });
        }
        const Strength s = strength(listed, level, agreement);
        const std::size_t t = listed.title;
        if (best.title != kNoTitle) {
            if (s < bestStrength) return;
            // Equal strength goes to the title with fewer records so far, then to the lower
            // number. Of two listed titles that fit equally well, the first such record takes the
            // earlier one, load 0 each; the second finds loads of -1 and 0 and takes the other.
            if (s == bestStrength) {
                const ListedTitle& title = titles_[t];
                const auto load =
                    -static_cast<std::ptrdiff_t>(title.holderCount + title.nearRecords);
                if (std::make_tuple(load, -static_cast<std::ptrdiff_t>(t)) <=
                    std::make_tuple(bestLoad, -static_cast<std::ptrdiff_t>(best.title)))
                    return;
            }
        }
        const ListedTitle& title = titles_[t];
        // A kind apart is reported as Apart even when year and company agree, so it never counts
        // as an owned product.
        best = {listed.apart     ? MatchKind::Apart
                : std::get<1>(s) ? MatchKind::Owned
                                 : MatchKind::Near,
                t};
        bestStrength = s;
        bestLoad = -static_cast<std::ptrdiff_t>(title.holderCount + title.nearRecords);
    };

    // The titles whose core is the record's, or begins with it when the name was cut: one
    // range of the sorted keys. Their bytes lie where the list put them, so for a cut name,
    // which begins hundreds in a large list, they are asked for eight titles ahead, so that
    // their reads from memory overlap.
    const std::string_view core(key.core);
    const auto end = keys_.end();
    // In sorted order the cores that begin with the record's follow one another, starting with the
    // equal one. The first that doesn't fit therefore ends the search.
    auto it = std::lower_bound(
        keys_.begin(), end, core,
        [](const TitleKeys& listed, std::string_view c) { return listed.core() < c; });
    auto ahead = it;
    if (nameCut)
        for (int n = 0; n < 8 && ahead != end; ++n, ++ahead) __builtin_prefetch(ahead->packed);
    for (; it != end; ++it) {
        const std::string_view listedCore = it->core();
        if (nameCut ? !listedCore.starts_with(core) : listedCore != core) break;
        if (nameCut && ahead != end) __builtin_prefetch((ahead++)->packed);
        // As MatchTitle would say, the cores known to agree.
        const std::string_view article = it->article();
        // Articles rule a title out only when both sides have one and they differ; the search goes
        // on, as the next title may have the same core.
        if (!key.article.empty() && !article.empty() && key.article != article) continue;
        consider(*it, listedCore.size() == core.size() ? TitleLevel::Exact : TitleLevel::Prefix);
    }
    using Entry = std::pair<std::string_view, std::uint32_t>;
    // Place 0 is the lowest, so the search starts at the first pair with this core. Here the cores
    // must be equal even for a cut name. A title already weighed as a prefix can't win again, as
    // Subtitle ranks below it.
    for (auto sub =
             std::lower_bound(subtitleIndex_.begin(), subtitleIndex_.end(), Entry(key.core, 0));
         sub != subtitleIndex_.end() && sub->first == key.core; ++sub) {
        const TitleKeys& listed = keys_[sub->second];
        const std::string_view article = listed.article();
        if (!key.article.empty() && !article.empty() && key.article != article) continue;
        consider(listed, TitleLevel::Subtitle);
    }
    return best;
}

// Each record adds one entry to matches_, matched or not, which is what keeps record numbers and
// positions in step. Numbers start at 1, leaving 0 in firstHolder_ for none.
RecordMatch Comparison::Record(RecordMatch match) {
    const auto no = static_cast<std::int64_t>(matches_.size()) + 1;
    if (match.kind == MatchKind::None) {
        matches_.push_back(kTitleMask);
        return match;
    }
    ListedTitle& title = titles_[match.title];
    if (match.kind == MatchKind::Near) {
        ++title.nearRecords;
    } else if (title.holderCount++ == 0) {
        firstHolder_[match.title] = static_cast<std::uint32_t>(no);
    } else {
        moreHolders_[static_cast<std::uint32_t>(match.title)].push_back(
            static_cast<std::uint32_t>(no));
    }
    // Near is 2, so a record near title 5 becomes 0x80000005; MatchOf shifts out the 2 and masks
    // out the 5. None is 0, which is why a bare kTitleMask reads back as no match.
    matches_.push_back((static_cast<std::uint32_t>(match.kind) << kTitleBits) |
                       static_cast<std::uint32_t>(match.title));
    return match;
}

RecordMatch Comparison::AddRecord(const std::uint8_t* record) {
    return Record(Match(Stored(record, 1), Stored(record, 2), Stored(record, 4)));
}

// The texts must still have their padding: FromStored takes one without a space at its end for one
// that fills its field, and the name would then match as a beginning.
RecordMatch Comparison::AddRecord(const CollectionRecord& record) {
    return Record(Match(record.name, record.company, record.year));
}

// Takes numbers from 1 to recordCount() and doesn't check them. For None the title is kNoTitle,
// not the mask that was stored.
RecordMatch Comparison::MatchOf(std::int64_t recordNo) const {
    const std::uint32_t packed = matches_[static_cast<std::size_t>(recordNo - 1)];
    const auto kind = static_cast<MatchKind>(packed >> kTitleBits);
    if (kind == MatchKind::None) return {};
    return {kind, packed & kTitleMask};
}

// Match keeps no reasons, so they are worked out again here from the record's texts and title t by
// the same comparisons. It needs place_, and so Index, and a valid t.
std::string Comparison::NearReason(std::string_view storedName, std::string_view storedCompany,
                                   std::string_view storedYear, std::size_t t) const {
    std::vector<std::string> reasons;
    bool nameCut = false, companyCut = false;
    const std::u32string name = FromStored(storedName, nameCut);
    const TitleKey key = MakeTitleKey(name, nameCut);
    const TitleKeys& listed = keys_[place_[t]];
    // The same test that lets Match find a title by its full core; when it fails, the title was
    // reached through the subtitle index.
    const bool whole =
        key.core == listed.core() || (nameCut && listed.core().starts_with(key.core));
    if (!whole) reasons.emplace_back("subtitle left out");
    const std::string_view year = TrimSpaces(storedYear);
    const std::string_view years = listed.years();
    // A year missing on either side, or one that can't be compared, is no difference. The distance
    // is named only when one above 0 was found: for 3 and 1 the text is "year differs by 1".
    bool yearAgrees = years.empty() || year.empty();
    int nearest = -1;
    for (std::size_t at = 0; at < years.size(); at += 4) {
        const YearComparison c = CompareYears(year, years.substr(at, 4));
        if (c.agreement != YearAgreement::Differ) yearAgrees = true;
        if (c.agreement == YearAgreement::Differ && c.difference > 0 &&
            (nearest < 0 || c.difference < nearest))
            nearest = c.difference;
    }
    if (!yearAgrees)
        reasons.push_back(nearest > 0 ? "year differs by " + std::to_string(nearest)
                                      : std::string("year differs"));
    const std::string company = MakeCompanyKey(FromStored(storedCompany, companyCut));
    if (!company.empty() && !listed.companies().empty() &&
        !AnyCompany(listed.companies(),
                    [&](std::string_view c) { return MatchCompany(company, companyCut, c); }))
        reasons.emplace_back("company differs");
    // How the spelling differs where the title is the same.
    const std::u32string title =
        FromUtf8(whole ? titles_[t].title() : MainTitle(titles_[t].title()));
    // The end of a cut name is unknown, so its spelling can't be held against the full title.
    if (!nameCut) {
        const std::string recordSpelled = SpelledCore(name), listedSpelled = SpelledCore(title);
        if (recordSpelled != listedSpelled && MakeTitleKey(name).core == MakeTitleKey(title).core)
            reasons.emplace_back("numeral");
        else if (recordSpelled == listedSpelled && PunctuationOf(name) != PunctuationOf(title))
            reasons.emplace_back("punctuation");
    }
    std::string joined;
    for (const std::string& reason : reasons) {
        if (!joined.empty()) joined += ", ";
        joined += reason;
    }
    return joined;
}

std::size_t Comparison::TitleCount() const {
    return static_cast<std::size_t>(std::count_if(
        titles_.begin(), titles_.end(), [](const ListedTitle& t) { return t.kind().empty(); }));
}
std::size_t Comparison::OwnedCount() const {
    return static_cast<std::size_t>(
        std::count_if(titles_.begin(), titles_.end(),
                      [](const ListedTitle& t) { return t.kind().empty() && t.holderCount > 0; }));
}
// Leaves out titles that are held as well, so no title counts as both owned and near. MissingCount
// relies on this when it subtracts both from the total.
std::size_t Comparison::NearCount() const {
    return static_cast<std::size_t>(
        std::count_if(titles_.begin(), titles_.end(), [](const ListedTitle& t) {
            return t.kind().empty() && t.holderCount == 0 && t.nearRecords > 0;
        }));
}
std::size_t Comparison::MissingCount() const {
    return TitleCount() - OwnedCount() - NearCount();
}
std::size_t Comparison::ExtraCount() const {
    return static_cast<std::size_t>(std::count(matches_.begin(), matches_.end(), kTitleMask));
}
// Counts records, not titles: two records near one title add 2 here and at most 1 to NearCount.
// Records near a title that is also held are included.
std::size_t Comparison::NearRecordCount() const {
    std::size_t n = 0;
    for (const ListedTitle& t : titles_) n += t.nearRecords;
    return n;
}
std::size_t Comparison::DuplicateCount() const {
    return static_cast<std::size_t>(
        std::count_if(titles_.begin(), titles_.end(),
                      [](const ListedTitle& t) { return t.kind().empty() && t.holderCount > 1; }));
}
// Record order comes from Record, which appends each later holder as it arrives. A title without
// holders returns early, so the 0 in firstHolder_ never gets out as a record number.
std::vector<std::int64_t> Comparison::Holders(std::size_t title) const {
    std::vector<std::int64_t> holders;
    if (titles_[title].holderCount == 0) return holders;
    holders.push_back(firstHolder_[title]);
    const auto more = moreHolders_.find(static_cast<std::uint32_t>(title));
    if (more != moreHolders_.end())
        holders.insert(holders.end(), more->second.begin(), more->second.end());
    return holders;
}

std::size_t Comparison::ApartCount() const {
    return titles_.size() - TitleCount();
}

// Follows the order the class needs: entries, Index, records. The subtitle index stays valid in
// the returned object, as its views point into arena blocks that a move hands over in place.
Comparison CompareWithList(const std::vector<CollectionRecord>& records, const Datafile& list) {
    Comparison result;
    result.ListName(list.name);
    for (const DatafileEntry& entry : list.entries) result.Entry(entry);
    result.Index();
    for (const CollectionRecord& record : records) result.AddRecord(record);
    return result;
}

}  // namespace tally

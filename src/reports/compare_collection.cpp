// SPDX-License-Identifier: MIT
#include "reports/compare_collection.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "machine/cp437.h"
#include "machine/numbers_and_text.h"
#include "search/title_key.h"
#include "reports/datafile_name.h"

namespace tally {

namespace {

// The list's text is UTF-8 checked by the XML parser; a stray byte stands for itself.
std::u32string FromUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        if (extra == 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
            out += lead;
            ++i;
            continue;
        }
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
std::u32string FromStored(const std::string& stored, bool& fills) {
    std::size_t end = stored.size();
    while (end > 0 && stored[end - 1] == ' ') --end;
    fills = end == stored.size();
    std::u32string out;
    out.reserve(end);
    for (std::size_t i = 0; i < end; ++i)
        out += Cp437ToUnicode(static_cast<std::uint8_t>(stored[i]));
    return out;
}

// What matching needs of a listed title.
struct TitleKeys {
    TitleKey key;
    std::vector<std::string> years;
    std::vector<std::string> companies;  // the whole publisher's key and each of "A - B"'s
};

// `whole`: the publisher's own key, made already.
void AddCompanyKeys(std::string_view publisher, std::string whole, std::vector<std::string>& keys) {
    auto add = [&](std::string key) {
        if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(std::move(key));
    };
    add(std::move(whole));
    if (publisher.find(" - ") == std::string_view::npos) return;
    for (std::size_t at = 0;;) {
        const std::size_t dash = publisher.find(" - ", at);
        if (dash == std::string_view::npos) {
            add(MakeCompanyKey(FromUtf8(publisher.substr(at))));
            break;
        }
        add(MakeCompanyKey(FromUtf8(publisher.substr(at, dash - at))));
        at = dash + 3;
    }
}

}  // namespace

std::size_t Comparison::OwnedCount() const {
    return static_cast<std::size_t>(std::count_if(
        titles.begin(), titles.end(), [](const ListedTitle& t) { return !t.holders.empty(); }));
}
std::size_t Comparison::MissingCount() const {
    return titles.size() - OwnedCount();
}
std::size_t Comparison::ExtraCount() const {
    return static_cast<std::size_t>(
        std::count(titleOfRecord.begin(), titleOfRecord.end(), kNoTitle));
}
std::size_t Comparison::DuplicateCount() const {
    return static_cast<std::size_t>(std::count_if(
        titles.begin(), titles.end(), [](const ListedTitle& t) { return t.holders.size() > 1; }));
}

Comparison CompareWithList(const std::vector<CollectionRecord>& records, const Datafile& list) {
    Comparison result;
    std::vector<TitleKeys> keys;
    std::unordered_map<std::string, std::size_t> byTitleAndPublisher;
    byTitleAndPublisher.reserve(list.entries.size());
    keys.reserve(list.entries.size());
    result.titles.reserve(list.entries.size());
    std::size_t last = Comparison::kNoTitle;
    std::string lastTitle, lastPublisher;
    for (std::size_t e = 0; e < list.entries.size(); ++e) {
        const DatafileEntry& entry = list.entries[e];
        const EntryName fromName = SplitEntryName(entry.name);
        // Most lists repeat the name as the description.
        const EntryName split = entry.description.empty() || entry.description == entry.name
                                    ? fromName
                                    : SplitEntryName(entry.description);
        std::string year(TrimSpaces(entry.year));
        if (year.empty()) year = !split.year.empty() ? split.year : fromName.year;
        std::string publisher(TrimSpaces(entry.manufacturer));
        if (publisher.empty())
            publisher = !split.publisher.empty() ? split.publisher : fromName.publisher;

        // Disks and versions are one title: the same name by the same publisher. A list keeps
        // a title's entries together, so the one before is most often the same title.
        std::size_t t;
        if (last != Comparison::kNoTitle && split.title == lastTitle &&
            publisher == lastPublisher) {
            t = last;
        } else {
            TitleKey key = MakeTitleKey(FromUtf8(split.title));
            if (key.core.empty()) continue;
            std::string publisherKey = MakeCompanyKey(FromUtf8(publisher));
            const std::string group = key.core + '\x1f' + publisherKey;
            auto [at, added] = byTitleAndPublisher.try_emplace(group, result.titles.size());
            if (added) {
                result.titles.push_back({split.title, year, publisher, {}, {}});
                keys.push_back({std::move(key), {}, {}});
                AddCompanyKeys(publisher, std::move(publisherKey), keys.back().companies);
            }
            t = at->second;
            last = t;
            lastTitle = split.title;
            lastPublisher = publisher;
        }
        ListedTitle& title = result.titles[t];
        TitleKeys& titleKeys = keys[t];
        title.entries.push_back(e);
        if (title.year.empty()) title.year = year;
        if (title.publisher.empty()) title.publisher = publisher;
        if (!year.empty() && std::find(titleKeys.years.begin(), titleKeys.years.end(), year) ==
                                 titleKeys.years.end())
            titleKeys.years.push_back(year);
    }

    std::vector<std::pair<std::string_view, std::size_t>> index;
    index.reserve(keys.size());
    for (std::size_t t = 0; t < keys.size(); ++t) index.emplace_back(keys[t].key.core, t);
    std::sort(index.begin(), index.end());

    result.titleOfRecord.assign(records.size(), Comparison::kNoTitle);
    for (std::size_t r = 0; r < records.size(); ++r) {
        const CollectionRecord& record = records[r];
        bool nameCut = false, companyCut = false;
        const std::u32string name = FromStored(record.name, nameCut);
        const TitleKey key = MakeTitleKey(name, nameCut);
        if (key.core.empty()) continue;
        const std::string company = MakeCompanyKey(FromStored(record.company, companyCut));
        const std::string_view year = TrimSpaces(record.year);

        using Score = std::tuple<bool, int, std::ptrdiff_t, std::ptrdiff_t>;
        std::size_t best = Comparison::kNoTitle;
        Score bestScore{};
        auto it = std::lower_bound(index.begin(), index.end(),
                                   std::pair<std::string_view, std::size_t>(key.core, 0));
        for (; it != index.end(); ++it) {
            const bool same = it->first == key.core;
            if (!same && !(nameCut && it->first.starts_with(key.core))) break;
            const std::size_t t = it->second;
            const TitleKeys& listed = keys[t];
            const KeyMatch match = MatchTitle(key, nameCut, listed.key);
            if (match == KeyMatch::None) continue;

            int narrowed = 0;
            bool yearPasses = listed.years.empty();
            for (const std::string& y : listed.years) {
                bool known = false;
                if (!YearsAgree(year, y, known)) continue;
                yearPasses = true;
                if (known) {
                    ++narrowed;
                    break;
                }
            }
            if (!yearPasses) continue;
            if (!company.empty() && !listed.companies.empty()) {
                bool agrees = false;
                for (const std::string& c : listed.companies)
                    agrees = agrees || MatchCompany(company, companyCut, c);
                if (!agrees) continue;
                ++narrowed;
            }
            const Score score{match == KeyMatch::Exact, narrowed,
                              -static_cast<std::ptrdiff_t>(result.titles[t].holders.size()),
                              -static_cast<std::ptrdiff_t>(t)};
            if (best == Comparison::kNoTitle || score > bestScore) {
                best = t;
                bestScore = score;
            }
        }
        if (best == Comparison::kNoTitle) continue;
        result.titleOfRecord[r] = best;
        result.titles[best].holders.push_back(static_cast<std::int64_t>(r) + 1);
    }
    return result;
}

}  // namespace tally

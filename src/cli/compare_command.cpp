// SPDX-License-Identifier: MIT
#include "cli/compare_command.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "cli/delimited_text.h"
#include "cli/exchange_values.h"
#include "cli/output_terminal.h"
#include "cli/whole_collection.h"
#include "machine/numbers_and_text.h"
#include "reports/compare_collection.h"
#include "reports/datafile_reader.h"

namespace tally {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::array<const char*, 4> kSectionNames = {"owned", "missing", "extra", "duplicates"};

std::string Counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The columns of one section of the table, each as wide as its widest cell.
class TextTable {
  public:
    explicit TextTable(std::vector<std::string> header, std::vector<bool> right = {})
        : right_(std::move(right)) {
        right_.resize(header.size(), false);
        rows_.push_back(std::move(header));
    }
    void Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
    void AppendTo(std::string& out) const {
        std::vector<std::size_t> widths(rows_.front().size(), 0);
        for (const auto& row : rows_)
            for (std::size_t c = 0; c < row.size(); ++c)
                widths[c] = std::max(widths[c], Columns(row[c]));
        for (const auto& row : rows_) {
            std::string line;
            for (std::size_t c = 0; c < row.size(); ++c) {
                const std::string pad(widths[c] - Columns(row[c]), ' ');
                if (c > 0) line += "  ";
                line += right_[c] ? pad + row[c] : row[c] + pad;
            }
            out += TrimRight(line) + '\n';
        }
    }

  private:
    std::vector<bool> right_;
    std::vector<std::vector<std::string>> rows_;
};

struct Report {
    const std::vector<CollectionRecord>& records;
    const Datafile& list;
    const Comparison& result;

    std::string RecordText(std::int64_t no, int field) const {
        return ExchangeText(FieldText(records[static_cast<std::size_t>(no - 1)], field));
    }
    std::vector<std::size_t> DuplicateTitles() const {
        std::vector<std::size_t> titles;
        for (std::size_t t = 0; t < result.titles.size(); ++t)
            if (result.titles[t].holders.size() > 1) titles.push_back(t);
        return titles;
    }
    std::vector<std::size_t> MissingTitles() const {
        std::vector<std::size_t> titles;
        for (std::size_t t = 0; t < result.titles.size(); ++t)
            if (result.titles[t].holders.empty()) titles.push_back(t);
        return titles;
    }
    std::vector<std::int64_t> RecordsWith(bool titled) const {
        std::vector<std::int64_t> numbers;
        for (std::size_t r = 0; r < result.titleOfRecord.size(); ++r)
            if ((result.titleOfRecord[r] != Comparison::kNoTitle) == titled)
                numbers.push_back(static_cast<std::int64_t>(r) + 1);
        return numbers;
    }
    std::string SummaryLine() const {
        return std::to_string(result.OwnedCount()) + " of " +
               Counted(result.titles.size(), "title", "titles") + " owned, " +
               std::to_string(result.MissingCount()) + " missing, " +
               Counted(result.ExtraCount(), "record", "records") + " not in the list, " +
               Counted(result.DuplicateCount(), "title", "titles") + " held more than once\n";
    }
};

bool Shows(const CompareOptions& options, CompareSection section) {
    return !options.only || *options.only == section;
}

std::string Table(const Report& r, const CompareOptions& options) {
    std::string out;
    auto heading = [&](const std::string& text) {
        if (!out.empty()) out += '\n';
        out += text + '\n';
    };
    if (Shows(options, CompareSection::Owned)) {
        const auto owned = r.RecordsWith(true);
        heading("Owned: " + Counted(r.result.OwnedCount(), "title", "titles") + ", held by " +
                Counted(owned.size(), "record", "records"));
        TextTable t({"record", "name", "company", "year", "title", "year", "publisher"}, {true});
        for (std::int64_t no : owned) {
            const ListedTitle& title =
                r.result.titles[r.result.titleOfRecord[static_cast<std::size_t>(no - 1)]];
            t.Add({std::to_string(no), r.RecordText(no, 1), r.RecordText(no, 2),
                   r.RecordText(no, 4), title.title, title.year, title.publisher});
        }
        t.AppendTo(out);
    }
    if (Shows(options, CompareSection::Missing)) {
        const auto missing = r.MissingTitles();
        heading("Missing: " + Counted(missing.size(), "title", "titles"));
        TextTable t({"title", "year", "publisher", "entries"}, {false, false, false, true});
        for (std::size_t i : missing) {
            const ListedTitle& title = r.result.titles[i];
            t.Add({title.title, title.year, title.publisher, std::to_string(title.entries.size())});
        }
        t.AppendTo(out);
    }
    if (Shows(options, CompareSection::Extra)) {
        const auto extra = r.RecordsWith(false);
        heading("Not in the list: " + Counted(extra.size(), "record", "records"));
        TextTable t({"record", "name", "company", "year"}, {true});
        for (std::int64_t no : extra)
            t.Add({std::to_string(no), r.RecordText(no, 1), r.RecordText(no, 2),
                   r.RecordText(no, 4)});
        t.AppendTo(out);
    }
    if (Shows(options, CompareSection::Duplicates)) {
        const auto duplicates = r.DuplicateTitles();
        heading("Held more than once: " + Counted(duplicates.size(), "title", "titles"));
        TextTable t({"title", "year", "publisher", "records"});
        for (std::size_t i : duplicates) {
            const ListedTitle& title = r.result.titles[i];
            std::string holders;
            for (std::int64_t no : title.holders) {
                if (!holders.empty()) holders += ' ';
                holders += std::to_string(no);
            }
            t.Add({title.title, title.year, title.publisher, holders});
        }
        t.AppendTo(out);
    }
    out += '\n' + r.SummaryLine();
    return out;
}

std::string Delimit(const Report& r, const CompareOptions& options, Delimited format) {
    std::string out;
    AppendDelimitedRow(out, format,
                       {"status", "record", "name", "company", "year", "title", "list_year",
                        "publisher", "entries"});
    auto row = [&](const char* status, std::int64_t no, const ListedTitle* title) {
        const std::string number = no > 0 ? std::to_string(no) : "";
        const std::string name = no > 0 ? r.RecordText(no, 1) : "",
                          company = no > 0 ? r.RecordText(no, 2) : "",
                          year = no > 0 ? r.RecordText(no, 4) : "";
        const std::string entries = title ? std::to_string(title->entries.size()) : "";
        const std::string empty;
        AppendDelimitedRow(
            out, format,
            {status, number, name, company, year, title ? title->title : empty,
             title ? title->year : empty, title ? title->publisher : empty, entries});
    };
    if (Shows(options, CompareSection::Owned))
        for (std::int64_t no : r.RecordsWith(true))
            row("owned", no,
                &r.result.titles[r.result.titleOfRecord[static_cast<std::size_t>(no - 1)]]);
    if (Shows(options, CompareSection::Missing))
        for (std::size_t i : r.MissingTitles()) row("missing", 0, &r.result.titles[i]);
    if (Shows(options, CompareSection::Extra))
        for (std::int64_t no : r.RecordsWith(false)) row("extra", no, nullptr);
    if (Shows(options, CompareSection::Duplicates))
        for (std::size_t i : r.DuplicateTitles())
            for (std::int64_t no : r.result.titles[i].holders)
                row("duplicate", no, &r.result.titles[i]);
    return out;
}

Json TitleJson(const Report& r, const ListedTitle& title) {
    Json j;
    j["title"] = title.title;
    j["year"] = title.year;
    j["publisher"] = title.publisher;
    Json entries = Json::array();
    for (std::size_t e : title.entries) entries.push_back(r.list.entries[e].name);
    j["entries"] = std::move(entries);
    return j;
}

Json RecordJson(const Report& r, std::int64_t no) {
    Json j;
    j["record"] = no;
    j["name"] = r.RecordText(no, 1);
    j["company"] = r.RecordText(no, 2);
    j["year"] = r.RecordText(no, 4);
    return j;
}

std::string JsonReport(const Report& r, const CompareOptions& options) {
    Json j;
    j["summary"] = {{"titles", r.result.titles.size()}, {"records", r.records.size()},
                    {"owned", r.result.OwnedCount()},   {"missing", r.result.MissingCount()},
                    {"extra", r.result.ExtraCount()},   {"duplicates", r.result.DuplicateCount()}};
    if (Shows(options, CompareSection::Owned)) {
        Json owned = Json::array();
        for (std::int64_t no : r.RecordsWith(true)) {
            Json record = RecordJson(r, no);
            record["entry"] = TitleJson(
                r, r.result.titles[r.result.titleOfRecord[static_cast<std::size_t>(no - 1)]]);
            owned.push_back(std::move(record));
        }
        j["owned"] = std::move(owned);
    }
    if (Shows(options, CompareSection::Missing)) {
        Json missing = Json::array();
        for (std::size_t i : r.MissingTitles()) missing.push_back(TitleJson(r, r.result.titles[i]));
        j["missing"] = std::move(missing);
    }
    if (Shows(options, CompareSection::Extra)) {
        Json extra = Json::array();
        for (std::int64_t no : r.RecordsWith(false)) extra.push_back(RecordJson(r, no));
        j["extra"] = std::move(extra);
    }
    if (Shows(options, CompareSection::Duplicates)) {
        Json duplicates = Json::array();
        for (std::size_t i : r.DuplicateTitles()) {
            Json title = TitleJson(r, r.result.titles[i]);
            title["records"] = r.result.titles[i].holders;
            duplicates.push_back(std::move(title));
        }
        j["duplicates"] = std::move(duplicates);
    }
    return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

}  // namespace

std::vector<std::string> CompareSectionNames() {
    return {kSectionNames.begin(), kSectionNames.end()};
}

std::optional<CompareSection> ParseCompareSection(std::string_view name) {
    for (std::size_t i = 0; i < kSectionNames.size(); ++i) {
        const std::string_view known = kSectionNames[i];
        if (name.size() == known.size() &&
            std::equal(name.begin(), name.end(), known.begin(), [](char a, char b) {
                return (a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a) == b;
            }))
            return static_cast<CompareSection>(i);
    }
    return std::nullopt;
}

int RunCompare(const CompareOptions& options, std::ostream& out, std::ostream& err) {
    // The command line checks what reached the output, and reports a collection it cannot read.
    const std::vector<CollectionRecord> records =
        ReadWholeCollection(options.collection, "compare", err);
    Datafile list;
    try {
        list = ReadDatafile(options.list);
    } catch (const DatafileError& error) {
        err << "tallybook compare: " << options.list;
        if (error.line() > 0) err << ":" << error.line();
        err << ": " << error.what() << '\n';
        return 1;
    }
    const Comparison result = CompareWithList(records, list);
    const Report report{records, list, result};
    if (!options.format) {
        out << Table(report, options);
    } else if (*options.format == ExchangeFormat::Json) {
        out << JsonReport(report, options);
    } else {
        out << Delimit(report, options,
                       *options.format == ExchangeFormat::Csv ? Delimited::Csv : Delimited::Tsv);
        // The rows stay rows; the counts go beside them, where a person reads them.
        err << report.SummaryLine();
    }
    return 0;
}

}  // namespace tally

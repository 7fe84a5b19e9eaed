// SPDX-License-Identifier: MIT
#include "cli/compare_command.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/output_terminal.h"
#include "cli/partial_record.h"
#include "cli/progress_line.h"
#include "exchange/delimited_text.h"
#include "exchange/exchange_values.h"
#include "machine/numbers_and_text.h"
#include "machine/visible_text.h"
#include "reports/compare_collection.h"
#include "reports/datafile_reader.h"
#include "storage/collection_reader.h"

namespace tally {

namespace {

using Json = nlohmann::ordered_json;

// In the order of CompareSection.
constexpr std::array<const char*, 6> kSectionNames = {"owned", "near",       "missing",
                                                      "extra", "duplicates", "demos"};

// Only exactly 1 takes the singular, so none reads "0 titles".
std::string Counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A text of the list as the terminal may show it: its control characters escaped.
std::string Shown(std::string_view text) {
    return VisibleText(text);
}

// Fields count from 1 while the tables of offsets and widths count from 0. The view covers the
// full stored width, padding included, and points into the record, so it must not outlive those
// bytes.
std::string_view Stored(const std::uint8_t* record, int field) {
    return {reinterpret_cast<const char*>(record) + kTextOffsets[field - 1],
            static_cast<std::size_t>(kTextWidths[field - 1])};
}
// The result is a string of its own, which can be kept after the record's bytes have gone.
std::string RecordText(const std::uint8_t* record, int field) {
    std::string text;
    AppendExchangeText(text, Stored(record, field));
    return text;
}
// The columns a stored text takes, shown: one a byte, its padding left out.
std::size_t StoredColumns(const std::uint8_t* record, int field) {
    // Counts the bytes in place without converting the text, which keeps the matching pass cheap:
    // this runs up to three times for each record matched. A field of spaces alone gives 0.
    std::string_view text = Stored(record, field);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text.size();
}

// The first `width` columns of a UTF-8 text, its end an ellipsis when it is longer.
std::string Cut(const std::string& text, std::size_t width) {
    // Length is measured in columns and not in bytes, so accented letters don't cause an early
    // cut.
    if (Columns(text) <= width) return text;
    if (width == 0) return {};
    std::size_t at = 0, columns = 0;
    // Stops one column short to leave room for the ellipsis: "Collection" cut to 6 keeps five
    // letters, "Colle", and the ellipsis is the sixth column.
    while (at < text.size() && columns + 1 < width) {
        // Takes the first byte of a character and then its continuation bytes, those of the form
        // 10xxxxxx, so that no character is split.
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        ++columns;
    }
    // The ellipsis is three bytes in UTF-8 but one column on the screen.
    return text.substr(0, at) + "\xE2\x80\xA6";
}

// A sentence broken between its words into lines of at most `width` columns (a word longer
// than that keeps a line of its own).
std::string Wrapped(const std::string& sentence, std::size_t width) {
    std::string out, line;
    std::size_t start = 0;
    while (start < sentence.size()) {
        // A newline ends a word just as a space does. The one at the end of the summary line is
        // swallowed here, and the return adds a single one back.
        std::size_t end = sentence.find_first_of(" \n", start);
        if (end == std::string::npos) end = sentence.size();
        const std::string word = sentence.substr(start, end - start);
        // At width 10, "1 of 3" and "titles" would need 6 + 1 + 6 = 13 columns, so the line is
        // broken before "titles". The test for an empty line lets an overlong word through instead
        // of writing a blank line before it.
        if (!line.empty() && Columns(line) + 1 + Columns(word) > width) {
            out += line + '\n';
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    return out + line + '\n';
}

// One section of the table: its columns fitted to the width, the widest cut first, each to no
// less than its heading (or a few columns); cells longer than their column end in an ellipsis.
class TextTable {
  public:
    // Needs at least one heading, since the gaps are counted as the number of columns less one.
    // The other lists may be shorter: {true} aligns only the first column to the right, {} none,
    // and a missing width starts at 0.
    TextTable(std::vector<std::string> header, std::vector<std::size_t> widest,
              std::vector<bool> right, std::size_t width)
        : header_(std::move(header)), right_(std::move(right)), widths_(std::move(widest)) {
        right_.resize(header_.size(), false);
        widths_.resize(header_.size(), 0);
        std::vector<std::size_t> least(header_.size());
        for (std::size_t c = 0; c < header_.size(); ++c) {
            widths_[c] = std::max(widths_[c], Columns(header_[c]));
            // The least a column may shrink to is its heading or six columns, whichever is more,
            // but not above what it needs. "name" at 30 may go down to 6, "company" at 20 to 7,
            // and "year" at 4 stays at 4.
            least[c] = std::min(widths_[c], std::max<std::size_t>(Columns(header_[c]), 6));
        }
        auto total = [&] {
            // Two spaces part neighbouring columns, so seven columns spend 12 on gaps.
            std::size_t sum = 2 * (widths_.size() - 1);
            for (std::size_t w : widths_) sum += w;
            return sum;
        };
        // Takes one column off the widest cell that can still shrink and measures again, so the
        // narrow ones stay whole for as long as possible. Widths 30 and 20 in 42 columns make 52
        // with the gap; the first goes down to 20 and the second is untouched.
        while (total() > width) {
            std::size_t cut = widths_.size();
            for (std::size_t c = 0; c < widths_.size(); ++c)
                if (widths_[c] > least[c] && (cut == widths_.size() || widths_[c] > widths_[cut]))
                    cut = c;
            // Each column is at its least: the table stays wider than asked, and without this the
            // loop would never end.
            if (cut == widths_.size()) break;
            --widths_[cut];
        }
    }
    // The row may have no more cells than the header, since the widths and alignments are looked
    // up by its index without a check.
    std::string Line(const std::vector<std::string>& row) const {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string cell = Cut(row[c], widths_[c]);
            // The cell was cut to the column's width first, so this subtraction cannot go below
            // zero.
            const std::string pad(widths_[c] - Columns(cell), ' ');
            if (c > 0) line += "  ";
            line += right_[c] ? pad + cell : cell + pad;
        }
        // The padding of the last cells would only be trailing blanks, so it is dropped.
        return TrimRight(line) + '\n';
    }
    std::string Header() const { return Line(header_); }

  private:
    std::vector<std::string> header_;
    std::vector<bool> right_;
    std::vector<std::size_t> widths_;
};

// The record sections' widest cells, gathered while the records are matched.
struct RecordColumns {
    // How many records are of this kind; at zero the table leaves the section out.
    std::size_t count = 0;
    std::size_t record = 0, name = 0, company = 0, year = 0;
    // These belong to the list's side of a row and stay 0 for records that match no title.
    std::size_t title = 0, listYear = 0, publisher = 0;
};

// Holds the comparison and writes it out in one of three forms. The caller first fills and indexes
// the comparison, then passes each record's match to Matched(), which gathers column widths, and
// last calls one of Table(), Delimit() and JsonReport(). Those read the records again from the
// prepared readers, so that rows need not be kept in memory; a reader serves one pass, and a
// second report would find too few left.
class Report {
  public:
    Report(const CompareOptions& options, std::vector<std::unique_ptr<CollectionReader>> passes,
           std::ostream& out)
        : options_(options), passes_(std::move(passes)), out_(out) {}

    // Handed out for changing, because the caller reads the list into it and adds the records.
    Comparison& comparison() { return c_; }

    // Only measures; the match itself is already stored in the comparison. The table needs its
    // widths before its first row, and taking them here saves one more pass over the records.
    void Matched(std::int64_t no, const std::uint8_t* record, RecordMatch match) {
        RecordColumns* columns = match.kind == MatchKind::Owned  ? &owned_
                                 : match.kind == MatchKind::Near ? &near_
                                 : match.kind == MatchKind::None ? &extra_
                                                                 : nullptr;
        // Records that match a title of a kind apart get no widths here, since TitleTable()
        // measures that section from the titles.
        if (!columns) return;
        ++columns->count;
        columns->record = std::max(columns->record, std::to_string(no).size());
        columns->name = std::max(columns->name, StoredColumns(record, 1));
        columns->company = std::max(columns->company, StoredColumns(record, 2));
        columns->year = std::max(columns->year, StoredColumns(record, 4));
        // A record without a match has no title to look up, so this return must come before the
        // title's index is used.
        if (match.kind == MatchKind::None) return;
        const ListedTitle& title = c_.titles()[match.title];
        columns->title = std::max(columns->title, Columns(Shown(title.title())));
        columns->listYear = std::max(columns->listYear, Columns(Shown(title.year())));
        columns->publisher = std::max(columns->publisher, Columns(Shown(title.publisher())));
    }

    // Reads, for example, "3 of 5 titles owned, 1 near, 1 missing, 2 records not in the list, 0
    // titles held more than once". The near and apart counts appear only when they are not zero;
    // the others are given even at zero.
    std::string SummaryLine() const {
        std::string line = std::to_string(c_.OwnedCount()) + " of " +
                           Counted(c_.TitleCount(), "title", "titles") + " owned, ";
        if (c_.NearCount() > 0) line += std::to_string(c_.NearCount()) + " near, ";
        line += std::to_string(c_.MissingCount()) + " missing, " +
                Counted(c_.ExtraCount(), "record", "records") + " not in the list, " +
                Counted(c_.DuplicateCount(), "title", "titles") + " held more than once";
        if (c_.ApartCount() > 0)
            line += ", " + Counted(c_.ApartCount(), "demo or other kind", "demos and other kinds") +
                    " apart";
        return line + '\n';
    }

    void Table() {
        const std::size_t width = static_cast<std::size_t>(DescribeOutput(out_).columns);
        bool any = false;
        // Puts a blank line between sections but not above the first. The same flag decides below
        // whether a blank line parts the sections from the summary.
        auto heading = [&](const std::string& text) {
            if (any) out_ << '\n';
            any = true;
            out_ << text << '\n';
        };
        if (Shows(CompareSection::Owned) && owned_.count > 0) {
            heading("Owned: " + Counted(c_.OwnedCount(), "title", "titles") + ", held by " +
                    Counted(owned_.count, "record", "records"));
            const TextTable t({"record", "name", "company", "year", "title", "year", "publisher"},
                              {owned_.record, owned_.name, owned_.company, owned_.year,
                               owned_.title, owned_.listYear, owned_.publisher},
                              {true}, width);
            out_ << t.Header();
            // Rows go out as the records are read in a second pass; the widths they need were
            // settled during the matching.
            Records(MatchKind::Owned, [&](std::int64_t no, const std::uint8_t* r, RecordMatch m) {
                const ListedTitle& title = c_.titles()[m.title];
                out_ << t.Line({std::to_string(no), RecordText(r, 1), RecordText(r, 2),
                                RecordText(r, 4), Shown(title.title()), Shown(title.year()),
                                Shown(title.publisher())});
            });
        }
        if (Shows(CompareSection::Near) && near_.count > 0) {
            // Counts records and not titles, as several records may be near to the same one.
            heading("Near: " + Counted(near_.count, "record", "records") +
                    ", each beside the title it most likely is");
            // The reason on a line of its own under the record, so that it is read whole.
            const TextTable t({"record", "name", "company", "year", "title", "year", "publisher"},
                              {near_.record, near_.name, near_.company, near_.year, near_.title,
                               near_.listYear, near_.publisher},
                              {true}, width);
            const std::string indent(8, ' ');
            out_ << t.Header();
            Records(MatchKind::Near, [&](std::int64_t no, const std::uint8_t* r, RecordMatch m) {
                const ListedTitle& title = c_.titles()[m.title];
                out_ << t.Line({std::to_string(no), RecordText(r, 1), RecordText(r, 2),
                                RecordText(r, 4), Shown(title.title()), Shown(title.year()),
                                Shown(title.publisher())});
                // The reason gets what the indent leaves, 72 columns of 80, and at least one, as
                // the subtraction would wrap around on a very narrow terminal.
                out_ << indent
                     << Cut(Reason(r, m), width > indent.size() ? width - indent.size() : 1)
                     << '\n';
            });
        }
        if (Shows(CompareSection::Missing) && c_.MissingCount() > 0) {
            heading("Missing: " + Counted(c_.MissingCount(), "title", "titles"));
            // Built from the titles alone, so it uses up no reader.
            TitleTable(IsMissing, false, width);
        }
        if (Shows(CompareSection::Demos) && c_.ApartCount() > 0) {
            heading("Demos and other kinds, apart: " + Counted(c_.ApartCount(), "title", "titles"));
            TitleTable(IsApart, true, width);
        }
        if (Shows(CompareSection::Extra) && extra_.count > 0) {
            heading("Not in the list: " + Counted(extra_.count, "record", "records"));
            const TextTable t({"record", "name", "company", "year"},
                              {extra_.record, extra_.name, extra_.company, extra_.year}, {true},
                              width);
            out_ << t.Header();
            Records(MatchKind::None, [&](std::int64_t no, const std::uint8_t* r, RecordMatch) {
                out_ << t.Line(
                    {std::to_string(no), RecordText(r, 1), RecordText(r, 2), RecordText(r, 4)});
            });
        }
        if (Shows(CompareSection::Duplicates) && c_.DuplicateCount() > 0) {
            heading("Held more than once: " + Counted(c_.DuplicateCount(), "title", "titles"));
            // Duplicates are measured here and not in Matched(), because how many records hold a
            // title is known only after the last one was matched.
            std::vector<std::size_t> widest(4, 0);
            for (const ListedTitle& title : c_.titles()) {
                if (!IsDuplicate(title)) continue;
                widest[0] = std::max(widest[0], Columns(Shown(title.title())));
                widest[1] = std::max(widest[1], Columns(Shown(title.year())));
                widest[2] = std::max(widest[2], Columns(Shown(title.publisher())));
                // Record numbers and the spaces between them are plain ASCII, so the byte length
                // is the width in columns.
                widest[3] = std::max(widest[3], Numbers(HoldersOf(title)).size());
            }
            const TextTable t({"title", "year", "publisher", "records"}, widest, {}, width);
            out_ << t.Header();
            for (const ListedTitle& title : c_.titles())
                if (IsDuplicate(title))
                    out_ << t.Line({Shown(title.title()), Shown(title.year()),
                                    Shown(title.publisher()), Numbers(HoldersOf(title))});
        }
        if (any) out_ << '\n';
        // The summary is written even when no section had anything to show, and it covers the
        // whole comparison when only one section was asked for.
        out_ << Wrapped(SummaryLine(), width);
    }

    // All sections share one set of columns, and the first tells which section a row belongs to. A
    // record can therefore appear twice, once as "owned" and once as "duplicate".
    void Delimit(Delimited format) {
        std::string out;
        auto flush = [&] {
            out_ << out;
            out.clear();
        };
        AppendDelimitedRow(out, format,
                           {"status", "record", "name", "company", "year", "title", "list_year",
                            "publisher", "entries", "note"});
        // A null record or title leaves its columns empty, and the number 0 stands for no record,
        // which works because records count from 1.
        auto row = [&](const char* status, std::int64_t no, const RowTexts* record,
                       const ListedTitle* title, const std::string& note) {
            const std::string number = no > 0 ? std::to_string(no) : "";
            const std::string entries = title ? std::to_string(title->entries) : "";
            const std::string empty;
            const std::string t = title ? Shown(title->title()) : empty,
                              y = title ? Shown(title->year()) : empty,
                              p = title ? Shown(title->publisher()) : empty;
            AppendDelimitedRow(
                out, format,
                {status, number, record ? record->name : empty, record ? record->company : empty,
                 record ? record->year : empty, t, y, p, entries, note});
            // Rows gather in one buffer that goes out once it passes 65536 bytes, so memory stays
            // bounded and the stream is not called for each row. The flush at the end writes what
            // is left.
            if (out.size() > (1 << 16)) flush();
        };
        if (Shows(CompareSection::Owned))
            Records(MatchKind::Owned, [&](std::int64_t no, const std::uint8_t* r, RecordMatch m) {
                const RowTexts texts = Texts(r);
                row("owned", no, &texts, &c_.titles()[m.title], "");
            });
        if (Shows(CompareSection::Near))
            Records(MatchKind::Near, [&](std::int64_t no, const std::uint8_t* r, RecordMatch m) {
                const RowTexts texts = Texts(r);
                row("near", no, &texts, &c_.titles()[m.title], Reason(r, m));
            });
        if (Shows(CompareSection::Missing))
            for (const ListedTitle& title : c_.titles())
                if (IsMissing(title)) row("missing", 0, nullptr, &title, "");
        const bool demos = Shows(CompareSection::Demos),
                   duplicates = Shows(CompareSection::Duplicates);
        // The demo and duplicate rows go title by title while the reader only gives records in
        // their own order, so the texts needed are collected first. One pass serves both sections.
        std::map<std::int64_t, RowTexts> held;
        if (demos || duplicates) held = Holders();
        if (demos)
            for (const ListedTitle& title : c_.titles()) {
                if (!IsApart(title)) continue;
                // A title apart that nobody holds still gets a row, without a record; a held one
                // gets a row for each holder instead.
                if (title.holderCount == 0) row("demo", 0, nullptr, &title, Shown(title.kind()));
                for (std::int64_t no : HoldersOf(title))
                    row("demo", no, &held.at(no), &title, Shown(title.kind()));
            }
        if (Shows(CompareSection::Extra))
            Records(MatchKind::None, [&](std::int64_t no, const std::uint8_t* r, RecordMatch) {
                const RowTexts texts = Texts(r);
                row("extra", no, &texts, nullptr, "");
            });
        // The lookup with at() relies on Holders() having kept the texts of these records, so its
        // condition and IsDuplicate() have to change together.
        if (duplicates)
            for (const ListedTitle& title : c_.titles())
                if (IsDuplicate(title))
                    for (std::int64_t no : HoldersOf(title))
                        row("duplicate", no, &held.at(no), &title, "");
        flush();
    }

    void JsonReport() {
        // The counts cover the whole comparison even when a single section was asked for.
        const Json summary = {{"titles", c_.TitleCount()},         {"records", c_.recordCount()},
                              {"owned", c_.OwnedCount()},          {"near", c_.NearCount()},
                              {"missing", c_.MissingCount()},      {"extra", c_.ExtraCount()},
                              {"duplicates", c_.DuplicateCount()}, {"demos", c_.ApartCount()}};
        out_ << "{\n  \"summary\": " << Dump(summary);
        // Each part an array of one object a line, written as the records are read.
        bool first = true;
        // The comma can come first without a check because the summary is always written before
        // any section.
        auto open = [&](const char* name) {
            out_ << ",\n  \"" << name << "\": [";
            first = true;
        };
        // The comma goes before each object except the first, since whether another one follows is
        // not known while records are still being read.
        auto item = [&](const Json& j) {
            out_ << (first ? "\n    " : ",\n    ") << Dump(j);
            first = false;
        };
        // A section without items closes on the same line and gives an empty array, "[]".
        auto close = [&] { out_ << (first ? "]" : "\n  ]"); };
        if (Shows(CompareSection::Owned)) {
            open("owned");
            Records(MatchKind::Owned, [&](std::int64_t no, const std::uint8_t* r, RecordMatch m) {
                Json j = RecordJson(no, Texts(r));
                j["entry"] = TitleJson(c_.titles()[m.title]);
                item(j);
            });
            close();
        }
        if (Shows(CompareSection::Near)) {
            open("near");
            Records(MatchKind::Near, [&](std::int64_t no, const std::uint8_t* r, RecordMatch m) {
                Json j = RecordJson(no, Texts(r));
                j["entry"] = TitleJson(c_.titles()[m.title]);
                j["reason"] = Reason(r, m);
                item(j);
            });
            close();
        }
        if (Shows(CompareSection::Missing)) {
            open("missing");
            for (const ListedTitle& title : c_.titles())
                if (IsMissing(title)) item(TitleJson(title));
            close();
        }
        if (Shows(CompareSection::Demos)) {
            open("demos");
            for (const ListedTitle& title : c_.titles()) {
                if (!IsApart(title)) continue;
                Json j = TitleJson(title);
                j["kind"] = Shown(title.kind());
                // Record numbers are enough here, so unlike the delimited form this section and
                // the duplicates read no records.
                j["records"] = HoldersOf(title);
                item(j);
            }
            close();
        }
        if (Shows(CompareSection::Extra)) {
            open("extra");
            Records(MatchKind::None, [&](std::int64_t no, const std::uint8_t* r, RecordMatch) {
                item(RecordJson(no, Texts(r)));
            });
            close();
        }
        if (Shows(CompareSection::Duplicates)) {
            open("duplicates");
            for (const ListedTitle& title : c_.titles()) {
                if (!IsDuplicate(title)) continue;
                Json j = TitleJson(title);
                j["records"] = HoldersOf(title);
                item(j);
            }
            close();
        }
        // Closes the object that was opened together with the summary.
        out_ << "\n}\n";
    }

  private:
    struct RowTexts {
        std::string name, company, year;
    };

    // A title with a record near it is not missing, even though nothing holds it; it is reported
    // with the near ones.
    static bool IsMissing(const ListedTitle& t) {
        return t.kind().empty() && t.holderCount == 0 && t.nearRecords == 0;
    }
    static bool IsApart(const ListedTitle& t) { return !t.kind().empty(); }
    // The empty kind keeps this apart from IsApart(), so no title is in both sections, and a demo
    // held twice is not a duplicate.
    static bool IsDuplicate(const ListedTitle& t) { return t.kind().empty() && t.holderCount > 1; }

    std::vector<std::int64_t> HoldersOf(const ListedTitle& title) const {
        return c_.Holders(title.index);
    }

    // Without a choice of section all of them are shown.
    bool Shows(CompareSection section) const { return !options_.only || *options_.only == section; }

    // An indent of -1 keeps the object on one line. Bytes that are not valid UTF-8 are replaced;
    // the library's default is to throw, which would break off a report already half written.
    static std::string Dump(const Json& j) {
        return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    // Fields 1, 2 and 4 are the name, company and year, in the order RowTexts declares them.
    static RowTexts Texts(const std::uint8_t* r) {
        return {RecordText(r, 1), RecordText(r, 2), RecordText(r, 4)};
    }
    static std::string Numbers(const std::vector<std::int64_t>& numbers) {
        std::string text;
        for (std::int64_t no : numbers) {
            if (!text.empty()) text += ' ';
            text += std::to_string(no);
        }
        return text;
    }
    // Passes the stored bytes, padding included, and not the converted texts that the rows show.
    std::string Reason(const std::uint8_t* r, RecordMatch m) const {
        return c_.NearReason(Stored(r, 1), Stored(r, 2), Stored(r, 4), m.title);
    }
    // The order of these assignments is the order in the output, since ordered_json keeps keys as
    // they were inserted.
    static Json RecordJson(std::int64_t no, const RowTexts& texts) {
        Json j;
        j["record"] = no;
        j["name"] = texts.name;
        j["company"] = texts.company;
        j["year"] = texts.year;
        return j;
    }
    static Json TitleJson(const ListedTitle& title) {
        Json j;
        j["title"] = Shown(title.title());
        j["year"] = Shown(title.year());
        j["publisher"] = Shown(title.publisher());
        j["entries"] = title.entries;
        return j;
    }

    // Goes through the titles twice with the same filter and the same cells, once to measure and
    // once to write, so the widths always fit what is printed.
    void TitleTable(bool (*which)(const ListedTitle&), bool apart, std::size_t width) {
        std::vector<std::string> header = {"title", "year", "publisher", "entries"};
        if (apart) header = {"title", "kind", "year", "publisher", "entries", "records"};
        std::vector<std::size_t> widest(header.size(), 0);
        auto cells = [&](const ListedTitle& title) {
            std::vector<std::string> row = {Shown(title.title()), Shown(title.year()),
                                            Shown(title.publisher()),
                                            std::to_string(title.entries)};
            // Puts the kind second and the record numbers last, to match the longer header above;
            // the two must be changed together.
            if (apart) {
                row.insert(row.begin() + 1, Shown(title.kind()));
                row.push_back(Numbers(HoldersOf(title)));
            }
            return row;
        };
        for (const ListedTitle& title : c_.titles()) {
            if (!which(title)) continue;
            const auto row = cells(title);
            for (std::size_t i = 0; i < row.size(); ++i)
                widest[i] = std::max(widest[i], Columns(row[i]));
        }
        std::vector<bool> right(header.size(), false);
        // The entries column holds numbers and is aligned to the right. It is the fourth, or the
        // fifth once the kind stands before it.
        right[apart ? 4 : 3] = true;
        const TextTable t(header, widest, right, width);
        out_ << t.Header();
        for (const ListedTitle& title : c_.titles())
            if (which(title)) out_ << t.Line(cells(title));
    }

    // Every record of one kind, in record order, from a reader of its own opened with the
    // first (so each sees the same version of the collection).
    template <typename Each>
    void Records(MatchKind kind, Each&& each) {
        // Each call uses up one reader, even if no record is of this kind, so a new call in a
        // report may need a higher count in PassesNeeded().
        CollectionReader& reader = NextPass();
        const std::uint8_t* run = nullptr;
        std::int64_t count = 0;
        std::int64_t no = 0;
        // Stops at the number of records that were matched, because MatchOf() has nothing to tell
        // about one beyond it.
        while (no < c_.recordCount() && reader.NextRun(run, count)) {
            for (std::int64_t i = 0; i < count && no < c_.recordCount(); ++i) {
                // Raised before use: records count from 1, while i counts from 0 within the run.
                ++no;
                const RecordMatch m = c_.MatchOf(no);
                if (m.kind == kind) each(no, run + i * kRecordLength, m);
            }
        }
    }
    // The texts of the records that hold a duplicate title or are of a kind apart.
    std::map<std::int64_t, RowTexts> Holders() {
        std::map<std::int64_t, RowTexts> held;
        auto keep = [&](std::int64_t no, const std::uint8_t* r, RecordMatch m) {
            const ListedTitle& title = c_.titles()[m.title];
            if (IsApart(title) || IsDuplicate(title)) held.emplace(no, Texts(r));
        };
        CollectionReader& reader = NextPass();
        const std::uint8_t* run = nullptr;
        std::int64_t count = 0, no = 0;
        while (no < c_.recordCount() && reader.NextRun(run, count))
            for (std::int64_t i = 0; i < count && no < c_.recordCount(); ++i) {
                ++no;
                const RecordMatch m = c_.MatchOf(no);
                // A near record also points at a title but does not hold it, and a record without
                // a match has none to look up, so both are passed over.
                if (m.kind == MatchKind::Owned || m.kind == MatchKind::Apart)
                    keep(no, run + i * kRecordLength, m);
            }
        return held;
    }

    // Hands out the readers in turn. They only move forward, so a used one cannot serve another
    // pass; running out means that PassesNeeded() is too low for the report, not that the input
    // was bad.
    CollectionReader& NextPass() {
        if (next_ >= passes_.size()) throw std::logic_error("compare: no reader left");
        return *passes_[next_++];
    }

    // A reference, so the options must live as long as the report.
    const CompareOptions& options_;
    std::vector<std::unique_ptr<CollectionReader>> passes_;
    std::size_t next_ = 0;
    std::ostream& out_;
    Comparison c_;
    RecordColumns owned_, near_, extra_;
};

// How many passes over the records the report makes after the matching.
std::size_t PassesNeeded(const CompareOptions& options) {
    // The delimited form needs the most: one pass each for owned, near and extra, and one for the
    // holders of duplicates and demos. The table and the JSON form use three, and the reader left
    // over does no harm.
    if (!options.only) return 4;
    switch (*options.only) {
        case CompareSection::Owned:
        case CompareSection::Near:
        case CompareSection::Extra:
        case CompareSection::Duplicates:
        case CompareSection::Demos:
            return 1;
        case CompareSection::Missing:
            // Missing titles come from the list and the match counts, so no record is read again.
            return 0;
    }
    return 4;
}

std::string ListShown(const std::string& list) {
    return list == kStandardInput ? "(standard input)" : VisibleText(list);
}

}  // namespace

// The position of a name is the value of its CompareSection, which ParseCompareSection() relies on
// when it turns an index back into a section.
std::vector<std::string> CompareSectionNames() {
    return {kSectionNames.begin(), kSectionNames.end()};
}

std::optional<CompareSection> ParseCompareSection(std::string_view name) {
    for (std::size_t i = 0; i < kSectionNames.size(); ++i) {
        const std::string_view known = kSectionNames[i];
        // The sizes are compared first because std::equal is given no end for the second text.
        // Only the letters A to Z of the name typed are lowered, 65 becoming 97, so "Owned"
        // matches "owned" whatever the locale.
        if (name.size() == known.size() &&
            std::equal(name.begin(), name.end(), known.begin(), [](char a, char b) {
                return (a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a) == b;
            }))
            return static_cast<CompareSection>(i);
    }
    return std::nullopt;
}

// Opens all the readers, reads and indexes the list, matches each record in order, then lets the
// report write the result in the form chosen. Nothing goes to the output before the list has been
// read, so a bad list leaves it empty. Readers are opened for every pass in advance, as their
// number follows from the section asked for.
int RunCompare(const CompareOptions& options, std::ostream& out, std::ostream& err) {
    // The collection is opened once for each pass before anything is read, so that every pass
    // reads the one version (a replace puts a new file in place and leaves an open one whole).
    // The command line reports a collection it cannot read.
    auto reader = std::make_unique<CollectionReader>(options.collection);
    std::vector<std::unique_ptr<CollectionReader>> passes;
    for (std::size_t i = 0; i < PassesNeeded(options); ++i)
        passes.push_back(std::make_unique<CollectionReader>(options.collection));
    // Goes to the messages, so the data on the output stays clean for another program.
    NotePartialRecord(*reader, "compare", options.collection, err);

    Report report(options, std::move(passes), out);
    Comparison& comparison = report.comparison();
    try {
        ReadDatafile(options.list, comparison);
    } catch (const DatafileError& error) {
        err << "tallybook compare: " << ListShown(options.list);
        if (error.line() > 0) err << ":" << error.line();
        err << ": " << VisibleText(error.what()) << '\n';
        return 1;
    }
    // Comes after the last title was read and before the first record is matched.
    comparison.Index();

    ProgressLine progress("tallybook compare", static_cast<std::uint64_t>(reader->count()),
                          "records read");
    const std::uint8_t* run = nullptr;
    std::int64_t count = 0, no = 0;
    while (no < reader->count() && reader->NextRun(run, count)) {
        for (std::int64_t i = 0; i < count && no < reader->count(); ++i) {
            const std::uint8_t* record = run + i * kRecordLength;
            // Records are added in their own order from 1, since the reports later ask for a match
            // by record number.
            report.Matched(++no, record, comparison.AddRecord(record));
        }
        progress.Update(static_cast<std::uint64_t>(no));
    }
    progress.Done();
    // The first reader has done its work; the report reads through its own.
    reader.reset();

    // Without a format the result is the table for people; the other two forms are for programs.
    if (!options.format) {
        report.Table();
    } else if (*options.format == ExchangeFormat::Json) {
        report.JsonReport();
    } else {
        report.Delimit(*options.format == ExchangeFormat::Csv ? Delimited::Csv : Delimited::Tsv);
        // The rows stay rows; the counts go beside them, where a person reads them.
        err << report.SummaryLine();
    }
    // Missing or extra titles are a result and not a failure, so the status is 0 whatever the
    // comparison found.
    return 0;
}

}  // namespace tally

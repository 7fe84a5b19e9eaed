// SPDX-License-Identifier: MIT
#include "cli/html_page.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "cli/html_page_assets.h"
#include "cli/partial_record.h"
#include "cli/progress_line.h"
#include "cli/sha256.h"
#include "exchange/exchange_values.h"
#include "machine/cp437.h"
#include "machine/money.h"
#include "machine/visible_text.h"
#include "reports/collection_stats.h"
#include "search/letter_fold.h"
#include "storage/collection_reader.h"
#include "storage/record.h"

namespace tally {

namespace {

constexpr std::size_t kFlushSize = 256 * 1024;
// Records a data block of the page: one JSON text each, parsed and dropped one after another.
constexpr std::int64_t kChunkRecords = 4096;
// The charts' rows: the most common types, and years in their order; the rest in one row.
constexpr std::size_t kChartTypes = 24;
constexpr std::size_t kChartYears = 80;

// A price in billionths: the money rule's largest (below 10^15) has more than 63 bits of them.
__extension__ using Wide = __int128;
__extension__ using UWide = unsigned __int128;

// A price as the page holds it: within the money rule, its decimal as a whole number of
// billionths; outside it, a double; NaN and the infinities no value at all.
struct PagePrice {
    enum Kind { Exact, Odd, None } kind = None;
    Wide nanos = 0;
    int places = 0;
    std::string text;  // the exact decimal, or the shortest form of any other
};

PagePrice ReadPrice(float price) {
    PagePrice m;
    m.text = PriceText(price);
    if (!std::isfinite(price)) return m;
    const std::string decimal = PriceDecimalText(price);
    if (decimal.empty()) {
        m.kind = PagePrice::Odd;
        return m;
    }
    m.kind = PagePrice::Exact;
    m.text = decimal;
    const std::size_t point = decimal.find('.');
    m.places = point == std::string::npos ? 0 : static_cast<int>(decimal.size() - point - 1);
    for (char c : decimal)
        if (c >= '0' && c <= '9') m.nanos = m.nanos * 10 + (c - '0');
    for (int d = m.places; d < 9; ++d) m.nanos *= 10;
    if (std::signbit(price)) m.nanos = -m.nanos;
    return m;
}

// A sum as the page shows money: the exact decimal with the page's places (the cent, or the
// prices' own finer ones); a sum with a price outside the rule as the command line shows it.
std::string MoneyText(const MoneySum& sum, int places) {
    std::string text = SumText(sum);
    if (!sum.exact() || places == 0) return text;
    std::size_t point = text.find('.');
    if (point == std::string::npos) {
        point = text.size();
        text += '.';
    }
    while (static_cast<int>(text.size() - point - 1) < places) text += '0';
    return text;
}

std::string_view StoredField(const std::uint8_t* record, int field) {
    std::string_view text(reinterpret_cast<const char*>(record) + kTextOffsets[field - 1],
                          static_cast<std::size_t>(kTextWidths[field - 1]));
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// A text inside a JSON string in a script element: quotes and backslashes escaped, and < too, so
// that no "</script" or "<!--" can end or change the element.
void AppendJsonText(std::string& out, std::string_view utf8) {
    for (char c : utf8) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '<')
            out += "\\u003c";
        else
            out += c;
    }
}

// The folding of the filter, the same rule as the command line's: each character the rule
// changes, written out for the script.
std::string FoldTableJson() {
    // Keys are single characters and values their folded text, the shape the script's fold looks
    // up one character at a time.
    nlohmann::json table = nlohmann::json::object();
    auto add = [&](char32_t ch) {
        std::u32string folded;
        AppendFoldedLetter(folded, ch);
        // A character that folds to itself is left out, since the script keeps whatever it does
        // not find in the table.
        if (folded.size() == 1 && folded[0] == ch) return;
        std::string from, to;
        AppendUtf8(from, ch);
        // A fold may give more than one character, so the value is a string and not a single code
        // point.
        for (char32_t f : folded) AppendUtf8(to, f);
        table[from] = to;
    };
    for (char32_t ch = U'A'; ch <= U'Z'; ++ch) add(ch);
    for (char32_t ch = 0xC0; ch <= 0x17F; ++ch) add(ch);
    for (char32_t ch = 0x391; ch <= 0x3A9; ++ch) add(ch);
    // The upper half of the code page adds the characters outside the ranges above. One that was
    // met already only sets the same entry again.
    for (int code = 128; code < 256; ++code) add(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
    // Letters only: no < that could end the element.
    return table.dump();
}

// What the first reading finds: the figures of the whole and of the charts' groups, and what
// the table needs to know before its first row.
struct PageFigures {
    CollectionStats types, years;
    int places = 2;
    // The widest value of each column, in characters (a glyph is one).
    std::size_t widths[kColumnCount] = {};
    // The largest price in the page's places, for the script to know whether plain numbers add
    // every sum exactly.
    Wide largest = 0;
    bool anyOdd = false;
};

PageFigures ReadFigures(CollectionReader& reader) {
    StatsAccumulator byType(StatsGrouping::Type, StatsMedians::Skip),
        byYear(StatsGrouping::Year, StatsMedians::Skip);
    PageFigures f;
    const std::uint8_t* run = nullptr;
    std::int64_t count = 0;
    std::size_t exactWidth = 0, oddWidth = 0;
    int places = 0;
    while (reader.NextRun(run, count)) {
        byType.Feed(run, static_cast<std::size_t>(count));
        byYear.Feed(run, static_cast<std::size_t>(count));
        for (std::int64_t i = 0; i < count; ++i) {
            const std::uint8_t* record = run + static_cast<std::size_t>(i) * kRecordLength;
            const PagePrice m = ReadPrice(StoredPrice(record));
            if (m.kind == PagePrice::Exact) {
                places = std::max(places, m.places);
                f.largest = std::max(f.largest, m.nanos < 0 ? -m.nanos : m.nanos);
                // As if shown with nine places; the page's own number is known at the end.
                exactWidth = std::max(exactWidth, m.text.size() + (m.places == 0 ? 1 : 0) +
                                                      static_cast<std::size_t>(9 - m.places));
            } else {
                f.anyOdd = f.anyOdd || m.kind == PagePrice::Odd;
                oddWidth = std::max(oddWidth, m.text.size());
            }
            for (int field = 1; field <= kTextFieldCount; ++field)
                f.widths[field] = std::max(f.widths[field], StoredField(record, field).size());
            f.widths[kInventoryColumn] = std::max(f.widths[kInventoryColumn],
                                                  std::to_string(StoredInventory(record)).size());
        }
    }
    f.types = byType.Finish();
    f.years = byYear.Finish();
    f.places = std::max(2, places);
    f.widths[kRecordColumn] = std::to_string(f.types.all.count).size();
    f.widths[kPriceColumn] = std::max(
        oddWidth, exactWidth > 0 ? exactWidth - static_cast<std::size_t>(9 - f.places) : 0);
    for (int d = f.places; d < 9; ++d) f.largest /= 10;
    return f;
}

std::string Thousands(std::int64_t n) {
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > (digits[0] == '-' ? 1 : 0); at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

std::string Plural(std::int64_t n, const char* one, const char* many) {
    return Thousands(n) + " " + (n == 1 ? one : many);
}

void AppendChart(std::string& out, const char* id, const char* caption,
                 const std::vector<StatsGroup>& rows, int places) {
    std::int64_t max = 1;
    for (const StatsGroup& r : rows) max = std::max(max, r.figures.count);
    out += "<figure id=\"";
    out += id;
    out += "\"><figcaption>";
    out += caption;
    out += "</figcaption>\n<div class=\"bars\" role=\"list\">\n";
    for (const StatsGroup& r : rows) {
        // The bar is drawn in a box of its own that stretches with the window: no label or
        // figure is ever scaled, and no bar reaches past its chart.
        const std::int64_t length = std::max<std::int64_t>(1, r.figures.count * 1000 / max);
        out += "<div role=\"listitem\"><span class=\"label\">";
        AppendHtmlEscaped(out, r.label);
        out +=
            "</span><svg viewBox=\"0 0 1000 10\" preserveAspectRatio=\"none\" "
            "aria-hidden=\"true\"><rect width=\"" +
            std::to_string(length) + "\" height=\"10\"/></svg><span class=\"figure\">" +
            Thousands(r.figures.count) + " \u00B7 " + MoneyText(r.figures.sum, places) +
            "</span></div>\n";
    }
    out += "</div></figure>\n";
}

// The groups past `keep` as one row, "12 other types".
void FoldRest(std::vector<StatsGroup>& rows, std::size_t keep, const char* what) {
    if (rows.size() <= keep + 1) return;
    StatsGroup rest;
    rest.label = std::to_string(rows.size() - keep) + " other " + what;
    rest.named = false;
    for (std::size_t i = keep; i < rows.size(); ++i) {
        rest.figures.count += rows[i].figures.count;
        rest.figures.sum.Add(rows[i].figures.sum);
    }
    rows.resize(keep);
    rows.push_back(rest);
}

// Types by count, most first (the order the figures come in).
std::vector<StatsGroup> TypeRows(const PageFigures& f) {
    std::vector<StatsGroup> rows = f.types.groups;
    FoldRest(rows, kChartTypes, "types");
    return rows;
}

// Years in their order: the years typed, then the empty year.
std::vector<StatsGroup> YearRows(const PageFigures& f) {
    std::vector<StatsGroup> rows = f.years.groups;
    std::stable_sort(rows.begin(), rows.end(), [](const StatsGroup& a, const StatsGroup& b) {
        return a.named != b.named ? a.named : a.label < b.label;
    });
    FoldRest(rows, kChartYears, "years");
    return rows;
}

void Flush(std::string& page, std::ostream& out) {
    out.write(page.data(), static_cast<std::streamsize>(page.size()));
    page.clear();
}

// The record's cells as the table shows them: the number, eight texts, the inventory number and
// the price.
struct RowTexts {
    std::string cells[kColumnCount];
};

void ReadRow(const std::uint8_t* record, std::int64_t number, int places, RowTexts& row,
             PagePrice& price) {
    row.cells[0] = std::to_string(number);
    for (int f = 1; f <= kTextFieldCount; ++f) {
        std::string& cell = row.cells[f];
        cell.clear();
        AppendExchangeText(cell, StoredField(record, f));
    }
    row.cells[kInventoryColumn] = std::to_string(StoredInventory(record));
    price = ReadPrice(StoredPrice(record));
    std::string& cell = row.cells[kPriceColumn];
    cell = price.text;
    if (price.kind != PagePrice::Exact) return;
    if (price.places == 0) cell += '.';
    for (int d = price.places; d < places; ++d) cell += '0';
}

// The price in the page's places as a whole number for the script: a JSON number where a double
// holds it exactly, else its digits in a string the script reads as a BigInt ("u..."). A price
// outside the rule comes as its text, one that is no number as null.
void AppendScriptPrice(std::string& out, const PagePrice& price, int places) {
    if (price.kind == PagePrice::None) {
        out += "null";
        return;
    }
    if (price.kind == PagePrice::Odd) {
        out += '"' + price.text + '"';
        return;
    }
    Wide units = price.nanos;
    for (int d = places; d < 9; ++d) units /= 10;
    const bool negative = units < 0;
    UWide n = negative ? -static_cast<UWide>(units) : static_cast<UWide>(units);
    std::string digits;
    do {
        digits += static_cast<char>('0' + static_cast<int>(n % 10));
        n /= 10;
    } while (n > 0);
    if (negative) digits += '-';
    std::reverse(digits.begin(), digits.end());
    const bool safe = (negative ? -units : units) < (static_cast<Wide>(1) << 53);
    out += safe ? digits : "\"u" + digits + '"';
}

}  // namespace

// Covers both quote marks as well, so the result fits in a quoted attribute as in running text.
// Working by bytes is enough for UTF-8: the bytes of a longer character are all 0x80 or above and
// never equal one of these five.
void AppendHtmlEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
}

void WriteHtmlPage(const std::string& collection, const HtmlPageOptions& options, std::ostream& out,
                   std::ostream& err) {
    // Both passes opened before either reads, so that they read the one version (a replace puts
    // a new file in place and leaves an open one whole).
    CollectionReader first(collection);
    CollectionReader second(collection);
    NotePartialRecord(first, "export", collection, err);
    const std::int64_t records = first.count();
    ProgressLine progress("tallybook export", static_cast<std::uint64_t>(2 * records), "records");
    const PageFigures f = ReadFigures(first);
    progress.Update(static_cast<std::uint64_t>(records));
    const int places = f.places;
    const MoneySum& value = f.types.all.sum;
    const bool plain = records <= kPlainTableRecords;

    std::string page;
    page.reserve(kFlushSize + 64 * 1024);
    page +=
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        // Nothing from anywhere else, and nothing but the page's own style and script, which the
        // policy names by their digests.
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src '" +
        Sha256Source(HtmlPageStyle()) + "'; script-src '" + Sha256Source(HtmlPageScript()) +
        "'; base-uri 'none'; form-action 'none'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta name=\"color-scheme\" content=\"light dark\">\n<title>";
    AppendHtmlEscaped(page, options.title);
    page += "</title>\n<style>";
    page += HtmlPageStyle();
    page += "</style>\n</head>\n<body>\n<header>\n<h1>";
    AppendHtmlEscaped(page, options.title);
    page += "</h1>\n<p id=\"summary\">" + Plural(records, "record", "records") + " \u00B7 " +
            Plural(static_cast<std::int64_t>(f.types.groups.size()), "type", "types") + " \u00B7 " +
            Plural(static_cast<std::int64_t>(f.years.groups.size()), "year", "years") +
            " \u00B7 value " + MoneyText(value, places);
    if (value.unpriced() > 0)
        page += " (" + Plural(value.unpriced(), "price is", "prices are") + " not a number)";
    page += "</p>\n<p id=\"made\">Made by Tallybook on <time>";
    AppendHtmlEscaped(page, options.made);
    page += "</time></p>\n</header>\n<div class=\"charts\">\n";
    AppendChart(page, "types", "By type", TypeRows(f), places);
    AppendChart(page, "years", "By year", YearRows(f), places);
    page += "</div>\n";

    page +=
        "<p id=\"tools\" hidden><label>Filter <input id=\"filter\" type=\"search\" "
        "autocomplete=\"off\" spellcheck=\"false\"></label> <span id=\"shown\" "
        "aria-live=\"polite\"></span></p>\n";
    // The scripted table: a header row and the rows in the window, drawn by the script.
    page +=
        "<div id=\"grid\" role=\"table\" aria-label=\"Records\" hidden><div id=\"head\" "
        "role=\"row\">";
    for (int c = 0; c < kColumnCount; ++c) {
        page += c == 0 || c >= kInventoryColumn
                    ? "<span role=\"columnheader\" class=\"n\"><button type=\"button\">"
                    : "<span role=\"columnheader\"><button type=\"button\">";
        page += HtmlColumnHeading(c);
        page += "</button></span>";
    }
    page +=
        "</div><div id=\"body\" role=\"presentation\"><div id=\"rows\" "
        "role=\"rowgroup\"></div></div></div>\n";
    page += "<div id=\"paper\"></div>\n";
    page += "<noscript>";
    if (!plain) {
        page += "<p class=\"note\">This page holds " + Thousands(records) +
                " records, too many for a plain table: it needs scripts to show them.</p>"
                "</noscript>\n";
    } else {
        // In a frame of its own, which scrolls sideways on a narrow screen rather than the page.
        page += "<div class=\"frame\"><table class=\"plain\">\n<thead><tr>";
        for (int c = 0; c < kColumnCount; ++c) {
            page += c == 0 || c >= kInventoryColumn ? "<th scope=\"col\" class=\"n\">"
                                                    : "<th scope=\"col\">";
            page += HtmlColumnHeading(c);
            page += "</th>";
        }
        page += "</tr></thead>\n<tbody>\n";
    }
    // The rows, read a second time: the table with scripts off (where there is one) and the data
    // of the scripted one, a block at a time.
    std::string data;
    data.reserve(kFlushSize);
    const std::uint8_t* run = nullptr;
    std::int64_t count = 0, number = 0;
    RowTexts row;
    PagePrice price;
    // The data blocks come after the plain table, so they wait for its end in a buffer of their
    // own (at most kPlainTableRecords records' worth); without a plain table they stream out.
    auto startChunk = [&] { data += "<script type=\"application/json\" class=\"rows\">{\"r\":["; };
    std::string shownList, priceList;
    std::int64_t inChunk = 0;
    auto endChunk = [&] {
        data += shownList;
        data += "],\"p\":[";
        data += priceList;
        data += "]}</script>\n";
        shownList.clear();
        priceList.clear();
        inChunk = 0;
    };
    while (second.NextRun(run, count) && number < records) {
        for (std::int64_t i = 0; i < count && number < records; ++i) {
            const std::uint8_t* record = run + static_cast<std::size_t>(i) * kRecordLength;
            ReadRow(record, ++number, places, row, price);
            if (inChunk == 0) startChunk();
            if (inChunk > 0) {
                shownList += ',';
                priceList += ',';
            }
            shownList += '"';
            for (int c = 1; c < kColumnCount; ++c) {
                if (c > 1) shownList += "\\t";
                AppendJsonText(shownList, row.cells[c]);
            }
            shownList += '"';
            AppendScriptPrice(priceList, price, places);
            if (++inChunk == kChunkRecords) endChunk();
            if (plain) {
                page += "<tr>";
                for (int c = 0; c < kColumnCount; ++c) {
                    page += c == 0 || c >= kInventoryColumn ? "<td class=\"n\">" : "<td>";
                    AppendHtmlEscaped(page, row.cells[c]);
                    page += "</td>";
                }
                page += "</tr>\n";
                if (page.size() >= kFlushSize) Flush(page, out);
            } else if (data.size() >= kFlushSize) {
                page += data;
                data.clear();
                Flush(page, out);
            }
        }
        progress.Update(static_cast<std::uint64_t>(records + number));
    }
    if (inChunk > 0) endChunk();
    if (plain) page += "</tbody>\n</table></div>\n</noscript>\n";
    page += data;
    data.clear();
    // Plain numbers add the prices exactly while no sum can pass 2^53; past that, BigInts.
    nlohmann::json figures = {
        {"count", number},
        {"places", places},
        {"widths", f.widths},
        {"plain", kPlainTableRecords},
        {"safe", f.largest * std::max<std::int64_t>(1, number) < (static_cast<Wide>(1) << 53)},
    };
    page += "<script type=\"application/json\" id=\"figures\">";
    page += figures.dump();
    page += "</script>\n<script type=\"application/json\" id=\"fold\">";
    page += FoldTableJson();
    page += "</script>\n<script>";
    page += HtmlPageScript();
    page += "</script>\n</body>\n</html>\n";
    Flush(page, out);
    progress.Done();
}

}  // namespace tally

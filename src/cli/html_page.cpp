// SPDX-License-Identifier: MIT
#include "cli/html_page.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "cli/delimited_text.h"
#include "cli/exchange_values.h"
#include "cli/html_page_assets.h"
#include "cli/progress_line.h"
#include "cli/sha256.h"
#include "cli/whole_collection.h"
#include "machine/cp437.h"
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

constexpr int kTypeField = 3, kYearField = 4;

// Sums of millionths: a million prices of a trillion each still add exactly.
__extension__ using Wide = __int128;
__extension__ using UWide = unsigned __int128;

// A price as money: exactly, as its decimal in millionths, when it is an ordinary one (at most
// six decimals and twelve digits before the point); otherwise as the double of its decimal.
// Infinities and NaN are no value at all.
struct Money {
    enum Kind { Exact, Odd, None } kind = None;
    std::int64_t micros = 0;
    double value = 0;
    int decimals = 0;
};

Money PriceMoney(float price, const std::string& text) {
    Money m;
    if (!std::isfinite(price)) return m;
    m.value = std::stod(text);
    m.kind = Money::Odd;
    std::size_t at = text[0] == '-' ? 1 : 0;
    const std::size_t point = text.find('.');
    if (text.find('e') != std::string::npos) return m;
    const std::size_t whole = (point == std::string::npos ? text.size() : point) - at;
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
    if (whole > 12 || decimals > 6) return m;
    std::int64_t micros = 0;
    for (; at < text.size(); ++at)
        if (text[at] != '.') micros = micros * 10 + (text[at] - '0');
    for (int d = decimals; d < 6; ++d) micros *= 10;
    // Beyond 2^53 a whole number is no longer exact in the page's script.
    if (micros >= (std::int64_t{1} << 53)) return m;
    m.kind = Money::Exact;
    m.micros = text[0] == '-' ? -micros : micros;
    m.decimals = decimals;
    return m;
}

// Counts and values, added exactly where the prices are ordinary.
struct Tally {
    std::int64_t count = 0;
    std::int64_t unpriced = 0;
    Wide micros = 0;
    double odd = 0;
    bool anyOdd = false;

    void Add(const Money& m) {
        ++count;
        if (m.kind == Money::Exact) micros += m.micros;
        else if (m.kind == Money::Odd) odd += m.value, anyOdd = true;
        else ++unpriced;
    }
};

// The millionths of an exact sum with `decimals` decimals (at least as many as any price has).
std::string MicrosText(Wide micros, int decimals) {
    const bool negative = micros < 0;
    UWide n = negative ? -static_cast<UWide>(micros) : micros;
    for (int d = decimals; d < 6; ++d) n /= 10;
    std::string digits;
    do {
        digits += static_cast<char>('0' + static_cast<int>(n % 10));
        n /= 10;
    } while (n > 0);
    while (static_cast<int>(digits.size()) <= decimals) digits += '0';
    std::reverse(digits.begin(), digits.end());
    if (decimals > 0) digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
    return negative ? "-" + digits : digits;
}

std::string ValueText(const Tally& t, int decimals) {
    if (!t.anyOdd) return MicrosText(t.micros, decimals);
    return NumberText(static_cast<double>(t.micros) / 1e6 + t.odd);
}

// A price as the table shows it: its decimal with at least the page's decimals.
void AppendPriceCell(std::string& out, const std::string& text, const Money& m, int decimals) {
    out += text;
    if (m.kind != Money::Exact) return;
    if (m.decimals == 0 && decimals > 0) out += '.';
    for (int d = m.decimals; d < decimals; ++d) out += '0';
}

// A stored text as its glyphs and, beside it, folded as the filter folds.
struct GlyphForms {
    std::string shown[256];
    std::string folded[256];
    GlyphForms() {
        for (int code = 0; code < 256; ++code) {
            const std::string glyph = ExchangeText(std::string(1, static_cast<char>(code)));
            shown[code] = code == ' ' ? " " : glyph;
            std::u32string chars, fold;
            DecodeUtf8(shown[code], chars);
            for (char32_t ch : chars) AppendFoldedLetter(fold, ch);
            for (char32_t ch : fold) AppendUtf8(folded[code], ch);
        }
    }
};

const GlyphForms& Glyphs() {
    static const GlyphForms forms;
    return forms;
}

std::string_view StoredField(const std::uint8_t* record, int field) {
    std::string_view text(reinterpret_cast<const char*>(record) + kTextOffsets[field - 1],
                          static_cast<std::size_t>(kTextWidths[field - 1]));
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::string LabelOf(std::string_view stored) {
    if (stored.empty()) return "(empty)";
    std::string out;
    for (char c : stored) out += Glyphs().shown[static_cast<std::uint8_t>(c)];
    return out;
}

// A text inside a JSON string in a script element: quotes and backslashes escaped, and < too, so
// that no "</script" or "<!--" can end or change the element.
void AppendJsonText(std::string& out, std::string_view utf8) {
    for (char c : utf8) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '<') out += "\\u003c";
        else out += c;
    }
}

// The folding of the filter, the same rule as the command line's: each character the rule
// changes, written out for the script.
std::string FoldTableJson() {
    nlohmann::json table = nlohmann::json::object();
    auto add = [&](char32_t ch) {
        std::u32string folded;
        AppendFoldedLetter(folded, ch);
        if (folded.size() == 1 && folded[0] == ch) return;
        std::string from, to;
        AppendUtf8(from, ch);
        for (char32_t f : folded) AppendUtf8(to, f);
        table[from] = to;
    };
    for (char32_t ch = U'A'; ch <= U'Z'; ++ch) add(ch);
    for (char32_t ch = 0xC0; ch <= 0x17F; ++ch) add(ch);
    for (char32_t ch = 0x391; ch <= 0x3A9; ++ch) add(ch);
    for (int code = 128; code < 256; ++code) add(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
    // Letters only: no < that could end the element.
    return table.dump();
}

// What the first reading finds: the whole, the groups of the charts, and what the table needs to
// know before its first row.
struct PageFigures {
    Tally all;
    std::unordered_map<std::string, Tally> types, years;
    int decimals = 2;
    std::size_t priceWidth = 1;
    // The widest value of each column, in characters (a glyph is one).
    std::size_t widths[kColumnCount] = {};
    // The sum of every price's size, for the script to know whether plain numbers add them
    // exactly.
    Wide magnitude = 0;
};

PageFigures ReadFigures(CollectionReader& reader) {
    PageFigures f;
    const std::uint8_t* run = nullptr;
    std::int64_t count = 0;
    std::string key, text;
    std::size_t exactWidth = 0;
    while (reader.NextRun(run, count)) {
        for (std::int64_t i = 0; i < count; ++i) {
            const std::uint8_t* record = run + static_cast<std::size_t>(i) * kRecordLength;
            const float price = StoredPrice(record);
            text.clear();
            AppendPriceText(text, price);
            const Money m = PriceMoney(price, text);
            if (m.kind == Money::Exact) {
                f.decimals = std::max(f.decimals, m.decimals);
                f.magnitude += m.micros < 0 ? -m.micros : m.micros;
            }
            for (int field = 1; field <= kTextFieldCount; ++field)
                f.widths[field] = std::max(f.widths[field], StoredField(record, field).size());
            f.widths[kInventoryColumn] = std::max(
                f.widths[kInventoryColumn], std::to_string(StoredInventory(record)).size());
            if (m.kind == Money::Exact) {
                // As if shown with six decimals; the page's own number is known at the end.
                exactWidth = std::max(exactWidth, text.size() + (m.decimals == 0 ? 1 : 0) +
                                                      static_cast<std::size_t>(6 - m.decimals));
            } else {
                f.priceWidth = std::max(f.priceWidth, text.size());
            }
            f.all.Add(m);
            key.assign(StoredField(record, kTypeField));
            f.types[key].Add(m);
            key.assign(StoredField(record, kYearField));
            f.years[key].Add(m);
        }
    }
    // The width came with six decimals for the widest; the page shows its own number of them.
    if (exactWidth > 0)
        f.priceWidth =
            std::max(f.priceWidth, exactWidth - static_cast<std::size_t>(6 - f.decimals));
    f.widths[kRecordColumn] = std::to_string(f.all.count).size();
    f.widths[kPriceColumn] = f.priceWidth;
    return f;
}

struct ChartRow {
    std::string label;
    Tally tally;
};

std::string Thousands(std::int64_t n) {
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > (digits[0] == '-' ? 1 : 0); at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

void AppendChart(std::string& out, const char* id, const char* caption,
                 const std::vector<ChartRow>& rows, int decimals) {
    std::int64_t max = 1;
    for (const ChartRow& r : rows) max = std::max(max, r.tally.count);
    out += "<figure id=\"";
    out += id;
    out += "\"><figcaption>";
    out += caption;
    out += "</figcaption>\n<div class=\"bars\" role=\"list\">\n";
    for (const ChartRow& r : rows) {
        // The bar is drawn in a box of its own that stretches with the window: no label or
        // figure is ever scaled, and no bar reaches past its chart.
        const std::int64_t length = std::max<std::int64_t>(1, r.tally.count * 1000 / max);
        out += "<div role=\"listitem\"><span class=\"label\">";
        AppendHtmlEscaped(out, r.label);
        out += "</span><svg viewBox=\"0 0 1000 10\" preserveAspectRatio=\"none\" "
               "aria-hidden=\"true\"><rect width=\"" +
               std::to_string(length) + "\" height=\"10\"/></svg><span class=\"figure\">" +
               Thousands(r.tally.count) + " \u00B7 " + ValueText(r.tally, decimals) +
               "</span></div>\n";
    }
    out += "</div></figure>\n";
}

std::vector<ChartRow> TypeRows(const PageFigures& f) {
    std::vector<ChartRow> rows;
    for (const auto& [key, tally] : f.types) rows.push_back({key, tally});
    std::sort(rows.begin(), rows.end(), [](const ChartRow& a, const ChartRow& b) {
        if (a.tally.count != b.tally.count) return a.tally.count > b.tally.count;
        return a.label < b.label;
    });
    if (rows.size() > kChartTypes + 1) {
        ChartRow rest{std::to_string(rows.size() - kChartTypes) + " other types", {}};
        for (std::size_t i = kChartTypes; i < rows.size(); ++i) {
            const Tally& t = rows[i].tally;
            rest.tally.count += t.count;
            rest.tally.unpriced += t.unpriced;
            rest.tally.micros += t.micros;
            rest.tally.odd += t.odd;
            rest.tally.anyOdd = rest.tally.anyOdd || t.anyOdd;
        }
        rows.resize(kChartTypes);
        for (ChartRow& r : rows) r.label = LabelOf(r.label);
        rows.push_back(rest);
        return rows;
    }
    for (ChartRow& r : rows) r.label = LabelOf(r.label);
    return rows;
}

// Years in their order: four digits first, then anything else typed there, then the empty year.
std::vector<ChartRow> YearRows(const PageFigures& f) {
    std::vector<ChartRow> rows;
    for (const auto& [key, tally] : f.years) rows.push_back({key, tally});
    auto rank = [](const std::string& y) {
        if (y.empty()) return 2;
        const bool digits = y.size() == 4 && std::all_of(y.begin(), y.end(), [](char c) {
                                return c >= '0' && c <= '9';
                            });
        return digits ? 0 : 1;
    };
    std::sort(rows.begin(), rows.end(), [&](const ChartRow& a, const ChartRow& b) {
        const int ra = rank(a.label), rb = rank(b.label);
        return ra != rb ? ra < rb : a.label < b.label;
    });
    if (rows.size() > kChartYears + 1) {
        ChartRow rest{std::to_string(rows.size() - kChartYears) + " other years", {}};
        for (std::size_t i = kChartYears; i < rows.size(); ++i) {
            const Tally& t = rows[i].tally;
            rest.tally.count += t.count;
            rest.tally.unpriced += t.unpriced;
            rest.tally.micros += t.micros;
            rest.tally.odd += t.odd;
            rest.tally.anyOdd = rest.tally.anyOdd || t.anyOdd;
        }
        rows.resize(kChartYears);
        for (ChartRow& r : rows) r.label = LabelOf(r.label);
        rows.push_back(rest);
        return rows;
    }
    for (ChartRow& r : rows) r.label = LabelOf(r.label);
    return rows;
}

std::string Plural(std::int64_t n, const char* one, const char* many) {
    return Thousands(n) + " " + (n == 1 ? one : many);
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

void ReadRow(const std::uint8_t* record, std::int64_t number, int decimals, RowTexts& row,
             Money& money) {
    row.cells[0] = std::to_string(number);
    for (int f = 1; f <= kTextFieldCount; ++f) {
        std::string& cell = row.cells[f];
        cell.clear();
        for (char c : StoredField(record, f)) cell += Glyphs().shown[static_cast<std::uint8_t>(c)];
    }
    row.cells[kInventoryColumn] = std::to_string(StoredInventory(record));
    const float price = StoredPrice(record);
    std::string text;
    AppendPriceText(text, price);
    money = PriceMoney(price, text);
    row.cells[kPriceColumn].clear();
    AppendPriceCell(row.cells[kPriceColumn], text, money, decimals);
}

}  // namespace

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

void WriteHtmlPage(const std::string& collection, const HtmlPageOptions& options,
                   std::ostream& out, std::ostream& err) {
    CollectionReader first(collection);
    if (first.partialBytes() > 0) {
        err << "tallybook export: " << collection << ": the " << PartialRecordNote(first)
            << ", left out\n";
    }
    const std::int64_t records = first.count();
    ProgressLine progress("tallybook export", static_cast<std::uint64_t>(2 * records), "records");
    const PageFigures f = ReadFigures(first);
    progress.Update(static_cast<std::uint64_t>(records));
    const int decimals = f.decimals;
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
            Plural(static_cast<std::int64_t>(f.types.size()), "type", "types") + " \u00B7 " +
            Plural(static_cast<std::int64_t>(f.years.size()), "year", "years") + " \u00B7 value " +
            ValueText(f.all, decimals);
    if (f.all.unpriced > 0)
        page += " (" + Plural(f.all.unpriced, "price is", "prices are") + " not a number)";
    page += "</p>\n<p id=\"made\">Made by Tallybook on <time>";
    AppendHtmlEscaped(page, options.made);
    page += "</time></p>\n</header>\n<div class=\"charts\">\n";
    AppendChart(page, "types", "By type", TypeRows(f), decimals);
    AppendChart(page, "years", "By year", YearRows(f), decimals);
    page += "</div>\n";

    page += "<p id=\"tools\" hidden><label>Filter <input id=\"filter\" type=\"search\" "
            "autocomplete=\"off\" spellcheck=\"false\"></label> <span id=\"shown\" "
            "aria-live=\"polite\"></span></p>\n";
    // The scripted table: a header row and the rows in the window, drawn by the script.
    page += "<div id=\"grid\" role=\"table\" aria-label=\"Records\" hidden><div id=\"head\" "
            "role=\"row\">";
    for (int c = 0; c < kColumnCount; ++c) {
        page += c == 0 || c >= kInventoryColumn
                    ? "<span role=\"columnheader\" class=\"n\"><button type=\"button\">"
                    : "<span role=\"columnheader\"><button type=\"button\">";
        page += HtmlColumnHeading(c);
        page += "</button></span>";
    }
    page += "</div><div id=\"body\" role=\"rowgroup\"><div id=\"rows\"></div></div></div>\n";
    page += "<div id=\"paper\"></div>\n";
    page += "<noscript>";
    if (!plain) {
        page += "<p class=\"note\">This page holds " + Thousands(records) +
                " records, too many for a plain table: it needs scripts to show them.</p>"
                "</noscript>\n";
    } else {
        page += "<table class=\"plain\">\n<thead><tr>";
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
    std::string table;
    CollectionReader second(collection);
    const std::uint8_t* run = nullptr;
    std::int64_t count = 0, number = 0;
    RowTexts row;
    Money money;
    std::string folded;
    // The data blocks come after the table: written to their own buffer, which is flushed into
    // the page once the table is whole. With no plain table they stream straight out.
    auto startChunk = [&] { data += "<script type=\"application/json\" class=\"rows\">{\"r\":["; };
    std::string shownList, foldedList, priceList;
    std::int64_t inChunk = 0;
    auto endChunk = [&] {
        data += shownList;
        data += "],\"f\":[";
        data += foldedList;
        data += "],\"p\":[";
        data += priceList;
        data += "]}</script>\n";
        shownList.clear();
        foldedList.clear();
        priceList.clear();
        inChunk = 0;
    };
    // With a plain table the data waits for the table's end, at most kPlainTableRecords
    // records' worth; without one it streams out.
    while (second.NextRun(run, count) && number < records) {
        for (std::int64_t i = 0; i < count && number < records; ++i) {
            const std::uint8_t* record = run + static_cast<std::size_t>(i) * kRecordLength;
            ReadRow(record, ++number, decimals, row, money);
            if (inChunk == 0) startChunk();
            if (inChunk > 0) {
                shownList += ',';
                foldedList += ',';
                priceList += ',';
            }
            shownList += '"';
            folded.clear();
            for (int c = 0; c < kColumnCount; ++c) {
                if (c > 0) {
                    if (c > 1) shownList += "\\t";
                    folded += "\\t";
                }
                if (c > 0) AppendJsonText(shownList, row.cells[c]);
                if (c >= 1 && c <= kTextFieldCount) {
                    for (char ch : StoredField(record, c))
                        AppendJsonText(folded, Glyphs().folded[static_cast<std::uint8_t>(ch)]);
                } else {
                    folded += row.cells[c];
                }
            }
            shownList += '"';
            foldedList += '"';
            foldedList += folded;
            foldedList += '"';
            if (money.kind == Money::Exact) {
                // In the page's decimals: a whole number the script adds exactly.
                std::int64_t u = money.micros;
                for (int d = decimals; d < 6; ++d) u /= 10;
                priceList += std::to_string(u);
            } else if (money.kind == Money::Odd) {
                priceList += '"' + NumberText(money.value) + '"';
            } else {
                priceList += "null";
            }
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
    if (plain) page += "</tbody>\n</table>\n</noscript>\n";
    page += data;
    data.clear();
    Wide units = f.magnitude;
    for (int d = decimals; d < 6; ++d) units /= 10;
    nlohmann::json figures = {
        {"count", number},
        {"decimals", decimals},
        {"widths", f.widths},
        {"plain", kPlainTableRecords},
        {"safe", units < (static_cast<Wide>(1) << 53)},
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

// SPDX-License-Identifier: MIT
#include "cli/html_page.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/delimited_text.h"
#include "cli/exchange_values.h"
#include "machine/cp437.h"
#include "reports/collection_stats.h"
#include "search/letter_fold.h"

namespace tally {

namespace {

constexpr std::size_t kFlushSize = 256 * 1024;

// The table is a grid of fixed columns (every field has a fixed width) in blocks of kBlockRows
// rows, and a block the window does not show is not laid out: a browser lays out tens of
// thousands of table rows in many seconds, and a page of blocks in well under one. The same holds
// with scripts off.
constexpr std::size_t kBlockRows = 500;

const char* const kStyle = R"(
body { font: 14px/1.4 system-ui, sans-serif; margin: 1.5em; color: #222; background: #fff; }
h1 { font-size: 1.4em; margin: 0 0 .2em; }
.charts { display: flex; flex-wrap: wrap; gap: 2em; margin: 1em 0; }
figure { margin: 0; }
figcaption { font-weight: bold; margin-bottom: .3em; }
svg text { font: 12px system-ui, sans-serif; fill: #222; }
svg rect { fill: #4a7ab5; }
#tools { margin: 1em 0 .5em; }
#filter { font: inherit; padding: .2em .4em; width: 20em; }
#records { display: block; width: max-content; font: 13px/20px ui-monospace, "DejaVu Sans Mono", monospace; }
#records thead, #records tbody { display: block; }
#records tbody { content-visibility: auto; contain-intrinsic-size: auto 10500px; }
#records thead { position: sticky; top: 0; background: #eef; }
#records tr { display: grid; border-bottom: 1px solid #ddd;
  grid-template-columns: 9ch 21ch 21ch 21ch 7ch 8ch 12ch 21ch 21ch 15ch 16ch; }
#records tr[hidden], #records tbody[hidden] { display: none; }
th, td { padding: 0 .5ch; white-space: pre; overflow: hidden; text-align: left; }
th button { font: inherit; font-weight: bold; border: 0; background: none; cursor: pointer; padding: 0; }
th[aria-sort=ascending] button::after { content: " \25B2"; }
th[aria-sort=descending] button::after { content: " \25BC"; }
td.n { text-align: right; }
)";

// Sorting (numbers as numbers, a second click the other way), the filter and the count. The
// rows shown are put into the blocks in order, kBlockRows a block, the others into a hidden
// block at the end, so that no block stands empty in the way.
const char* const kScript = R"(
(function () {
  "use strict";
  var table = document.getElementById("records");
  var blocks = Array.prototype.slice.call(table.tBodies);
  var rows = [];
  blocks.forEach(function (b) { rows.push.apply(rows, Array.prototype.slice.call(b.rows)); });
  var rest = document.createElement("tbody");
  rest.hidden = true;
  table.appendChild(rest);
  var heads = table.tHead.rows[0].cells;
  var shown = document.getElementById("shown");
  var filter = document.getElementById("filter");
  var collator = new Intl.Collator(undefined, {numeric: true, sensitivity: "base"});
  var sortColumn = -1, sortUp = true, folded = null, needle = "";

  function fold(text) {
    var out = "";
    for (var ch of text) { var f = FOLD[ch]; out += f === undefined ? ch : f; }
    return out;
  }
  function foldedRow(row) {
    if (!folded) folded = new Map();
    var f = folded.get(row);
    if (f === undefined) {
      var parts = [];
      for (var i = 0; i < row.cells.length; i++) parts.push(row.cells[i].textContent);
      f = fold(parts.join("\u0001"));
      folded.set(row, f);
    }
    return f;
  }
  function place() {
    var visible = [], hidden = [], total = 0;
    for (var i = 0; i < rows.length; i++) {
      var hit = needle === "" || foldedRow(rows[i]).indexOf(needle) !== -1;
      if (rows[i].hidden === hit) rows[i].hidden = !hit;
      (hit ? visible : hidden).push(rows[i]);
      if (hit) { var p = Number(rows[i].cells[PRICE].getAttribute("data-v")); if (isFinite(p)) total += p; }
    }
    for (var b = 0; b * BLOCK < visible.length || b < blocks.length; b++) {
      if (b === blocks.length) {
        blocks.push(document.createElement("tbody"));
        table.insertBefore(blocks[b], rest);
      }
      var part = visible.slice(b * BLOCK, (b + 1) * BLOCK);
      blocks[b].hidden = part.length === 0;
      blocks[b].replaceChildren.apply(blocks[b], part);
    }
    rest.replaceChildren.apply(rest, hidden);
    shown.textContent = visible.length + " of " + rows.length + " records shown, value " +
        Number(total.toPrecision(15));
  }
  function key(row, column, numeric) {
    var cell = row.cells[column];
    if (!numeric) return cell.textContent;
    var v = cell.getAttribute("data-v");
    return Number(v === null ? cell.textContent : v);
  }
  function sortBy(column) {
    sortUp = column === sortColumn ? !sortUp : true;
    sortColumn = column;
    var numeric = heads[column].getAttribute("data-type") === "number";
    var keyed = rows.map(function (row, i) { return [key(row, column, numeric), i, row]; });
    var sign = sortUp ? 1 : -1;
    keyed.sort(function (a, b) {
      var c;
      if (numeric) {
        var an = isNaN(a[0]), bn = isNaN(b[0]);
        if (an || bn) return an === bn ? a[1] - b[1] : (an ? 1 : -1);
        c = a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0;
      } else {
        c = collator.compare(a[0], b[0]);
      }
      return c !== 0 ? sign * c : a[1] - b[1];
    });
    rows = keyed.map(function (k) { return k[2]; });
    place();
    for (var i = 0; i < heads.length; i++)
      if (i === column) heads[i].setAttribute("aria-sort", sortUp ? "ascending" : "descending");
      else heads[i].removeAttribute("aria-sort");
  }
  for (var i = 0; i < heads.length; i++) {
    var button = document.createElement("button");
    button.type = "button";
    button.textContent = heads[i].textContent;
    heads[i].textContent = "";
    heads[i].appendChild(button);
  }
  table.tHead.addEventListener("click", function (event) {
    var cell = event.target.closest("th");
    if (cell) sortBy(cell.cellIndex);
  });
  filter.addEventListener("input", function () { needle = fold(filter.value); place(); });
  document.getElementById("tools").hidden = false;
  document.body.setAttribute("data-ready", "1");
})();
)";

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
    return table.dump();
}

void AppendChart(std::string& out, const char* caption, const CollectionStats& stats) {
    constexpr int kRow = 20, kLabel = 170, kBar = 260, kWidth = kLabel + kBar + 130;
    const int height = std::max<int>(1, static_cast<int>(stats.groups.size())) * kRow + 4;
    std::int64_t max = 1;
    for (const StatsGroup& g : stats.groups) max = std::max(max, g.figures.count);
    out += "<figure><figcaption>";
    out += caption;
    out += "</figcaption>\n<svg role=\"img\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
           std::to_string(height) + "\" aria-label=\"";
    out += caption;
    out += "\">\n";
    int y = 2;
    for (const StatsGroup& g : stats.groups) {
        const int bar = static_cast<int>(static_cast<double>(g.figures.count) * kBar /
                                         static_cast<double>(max));
        const std::string ys = std::to_string(y), text = std::to_string(y + 14);
        out += "<g><title>";
        AppendHtmlEscaped(out, g.label);
        out += "</title><text x=\"" + std::to_string(kLabel - 6) + "\" y=\"" + text +
               "\" text-anchor=\"end\">";
        // A label is a field of at most 20 characters: it fits beside its bar whole.
        AppendHtmlEscaped(out, g.label);
        out += "</text><rect x=\"" + std::to_string(kLabel) + "\" y=\"" + ys + "\" width=\"" +
               std::to_string(std::max(bar, 1)) + "\" height=\"" + std::to_string(kRow - 4) +
               "\"/><text x=\"" + std::to_string(kLabel + std::max(bar, 1) + 6) + "\" y=\"" + text +
               "\">" + std::to_string(g.figures.count) + " \u00B7 " + NumberText(g.figures.total) +
               "</text></g>\n";
        y += kRow;
    }
    out += "</svg></figure>\n";
}

void AppendCell(std::string& out, std::string_view text, bool number) {
    out += number ? "<td class=\"n\">" : "<td>";
    AppendHtmlEscaped(out, text);
    out += "</td>";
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

void WriteHtmlPage(const std::string& title, const std::vector<CollectionRecord>& records,
                   std::ostream& out) {
    // The figures of the whole collection come with those of a grouping.
    const CollectionStats byType = CollectStats(records, StatsGrouping::Type);
    const PriceFigures& all = byType.all;
    std::string page;
    page.reserve(kFlushSize + 4096);
    page +=
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        // Nothing from anywhere else: the page is whole in itself.
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    AppendHtmlEscaped(page, title);
    page += " \u2013 Tallybook</title>\n<style>";
    page += kStyle;
    page += "</style>\n</head>\n<body>\n<h1>";
    AppendHtmlEscaped(page, title);
    const std::string summary =
        std::to_string(all.count) + " records, value " + NumberText(all.total);
    page += "</h1>\n<p id=\"summary\">" + summary + "</p>\n<div class=\"charts\">\n";
    AppendChart(page, "By type", byType);
    AppendChart(page, "By year", CollectStats(records, StatsGrouping::Year));
    page +=
        "</div>\n<p id=\"tools\" hidden><label>Filter <input id=\"filter\" type=\"search\" "
        "autocomplete=\"off\"></label> <span id=\"shown\" aria-live=\"polite\">" +
        std::to_string(all.count) + " of " + std::to_string(all.count) + " records shown, value " +
        NumberText(all.total) + "</span></p>\n<table id=\"records\">\n<thead><tr>";
    for (int c = 0; c < kColumnCount; ++c) {
        const bool number = c == kRecordColumn || c == kInventoryColumn || c == kPriceColumn;
        page += number ? "<th scope=\"col\" data-type=\"number\">" : "<th scope=\"col\">";
        page += ColumnName(c);
        page += "</th>";
    }
    page += "</tr></thead>\n<tbody>\n";
    std::string text;
    for (std::size_t r = 0; r < records.size(); ++r) {
        const CollectionRecord& record = records[r];
        page += "<tr>";
        AppendCell(page, std::to_string(r + 1), true);
        for (int f = 1; f <= kTextFieldCount; ++f) {
            text.clear();
            AppendExchangeText(text, FieldText(record, f));
            AppendCell(page, text, false);
        }
        AppendCell(page, std::to_string(record.inventoryNo), true);
        text.clear();
        AppendPriceText(text, record.price);
        page += "<td class=\"n\" data-v=\"" + text + "\">" + text + "</td></tr>\n";
        if ((r + 1) % kBlockRows == 0 && r + 1 < records.size()) page += "</tbody><tbody>\n";
        if (page.size() >= kFlushSize) {
            out.write(page.data(), static_cast<std::streamsize>(page.size()));
            page.clear();
        }
    }
    page += "</tbody>\n</table>\n<script>\nvar FOLD = " + FoldTableJson() +
            ";\nvar PRICE = " + std::to_string(kPriceColumn) +
            ";\nvar BLOCK = " + std::to_string(kBlockRows) + ";\n";
    page += kScript;
    page += "</script>\n</body>\n</html>\n";
    out.write(page.data(), static_cast<std::streamsize>(page.size()));
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "cli/html_page_assets.h"

namespace tally {

namespace {

// Supplies the fixed parts of the HTML page as compile-time constants: the column headings, the
// stylesheet and the script, each handed out through a small accessor. Style and script meet
// through ids, classes and the --columns property, so renaming one of these in either text means
// changing the other and the page's markup too. In the browser the script first unpacks the JSON
// blocks into arrays indexed by record. From then on a sort sets an order, a filter sets a mask,
// both are joined into one view, and the drawing and the totals read that view.
constexpr const char* kHeadings[] = {"Record #", "Name",        "Company",   "Type",
                                     "Year",     "Disks",       "Disk Type", "Video",
                                     "Sound",    "Inventory #", "Price"};

// Row height is a contract with the script, which places rows by multiplying: .tr is 20px here and
// ROW starts at 20 there. The border-box rule keeps the 1px border inside those 20px. If the first
// drawn row measures otherwise, the script takes the measured height and draws again. The header
// and every row are separate grids, lined up only because they share the --columns template that
// the script sets on #grid. #tools[hidden] needs its own rule because the display: flex given to
// #tools would otherwise override the hidden attribute.
constexpr std::string_view kStyle = R"css(
:root { --fg: #1d1f23; --bg: #fff; --muted: #5a616d; --line: #dde1e7; --head: #eef1f6;
  --bar: #3b6cad; --hover: #f3f6fb; }
@media (prefers-color-scheme: dark) {
  :root { --fg: #e4e6ea; --bg: #16181b; --muted: #a3a9b4; --line: #363a41; --head: #23272d;
    --bar: #6f9fe0; --hover: #1e2227; }
}
* { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }
body { font: 15px/1.4 system-ui, sans-serif; margin: 0; padding: 1rem; color: var(--fg);
  background: var(--bg); }
h1 { font-size: 1.5em; margin: 0 0 .2em; overflow-wrap: anywhere; }
header p { margin: .1em 0; color: var(--muted); }
.charts { display: grid; grid-template-columns: repeat(auto-fit, minmax(min(100%, 28em), 1fr));
  gap: 1em 2.5em; margin: 1.2em 0; }
figure { margin: 0; min-width: 0; break-inside: avoid; }
figcaption { font-weight: 600; margin-bottom: .3em; }
.bars { display: grid; grid-template-columns: minmax(0, max-content) minmax(3em, 1fr) max-content;
  gap: 2px .6em; align-items: center; font-size: 13px; }
.bars > div { display: contents; }
.label { text-align: right; overflow-wrap: anywhere; }
.bars svg { display: block; width: 100%; height: 12px; }
.bars rect { fill: var(--bar); }
.figure { font-variant-numeric: tabular-nums; white-space: nowrap; color: var(--muted); }
#tools { display: flex; flex-wrap: wrap; align-items: center; gap: .4em 1em; margin: 1em 0 .5em; }
#tools[hidden], #grid[hidden] { display: none; }
#tools label { display: flex; align-items: center; gap: .5em; }
#filter { font: inherit; padding: .25em .4em; width: min(20em, 100%); }
#grid { position: relative; overflow: auto; max-width: 100%; max-height: calc(100vh - 2rem);
  border: 1px solid var(--line); font: 13px/20px ui-monospace, "DejaVu Sans Mono", monospace; }
#head, .tr { display: grid; grid-template-columns: var(--columns); width: max-content;
  min-width: 100%; }
#head { position: sticky; top: 0; z-index: 1; background: var(--head);
  border-bottom: 1px solid var(--line); }
#head > span { display: flex; align-items: end; padding: 0 .5ch; }
#head button { font: inherit; font-weight: 600; color: inherit; background: none; border: 0;
  padding: 3px 0; cursor: pointer; text-align: inherit; width: 100%; white-space: normal; }
#head > .n { justify-content: end; }
#head > .n button { text-align: right; }
#head [aria-sort=ascending] button::after { content: " \25B2"; }
#head [aria-sort=descending] button::after { content: " \25BC"; }
#body { position: relative; }
#rows { position: absolute; top: 0; left: 0; min-width: 100%; }
.tr { height: 20px; border-bottom: 1px solid var(--line); }
.tr:hover { background: var(--hover); }
.tr > span { padding: 0 .5ch; white-space: pre; overflow: hidden; text-overflow: ellipsis; }
.n { text-align: right; font-variant-numeric: tabular-nums; }
.frame { overflow-x: auto; max-width: 100%; }
table.plain, #paper table { border-collapse: collapse;
  font: 13px/1.5 ui-monospace, "DejaVu Sans Mono", monospace; }
table.plain th, table.plain td, #paper th, #paper td { padding: 0 .5ch; text-align: left;
  border-bottom: 1px solid var(--line); white-space: pre; vertical-align: top; }
table.plain th, #paper th { background: var(--head); }
table.plain .n, #paper .n { text-align: right; }
table.plain thead th { position: sticky; top: 0; }
.note { padding: .6em .8em; border: 1px solid var(--line); background: var(--head); }
#paper { display: none; }
@media print {
  @page { margin: 12mm 10mm; }
  :root { --fg: #000; --bg: #fff; --muted: #333; --line: #bbb; --head: #eee; --bar: #555; }
  body { font-size: 10pt; padding: 0; }
  #tools, #grid, #grid[hidden] { display: none; }
  #paper { display: block; }
  .charts { grid-template-columns: repeat(auto-fit, minmax(min(100%, 22em), 1fr)); }
  .bars { font-size: 8pt; }
  .bars rect { print-color-adjust: exact; -webkit-print-color-adjust: exact; }
  table.plain, #paper table { width: 100%; font: 7pt/1.3 "DejaVu Sans Condensed", "Arial Narrow",
    sans-serif; }
  table.plain th, table.plain td, #paper th, #paper td { white-space: normal;
    overflow-wrap: anywhere; padding: 0 .4ch; }
  table.plain .n, #paper .n { white-space: nowrap; }
  table.plain thead th { position: static; }
  .frame { overflow: visible; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
}
)css";

// The records come as JSON in blocks of the page: each record's cells as shown (a tab between
// them) and its price in whole units of the page's places, so that every total is exact. Only
// the rows in the window are drawn; a sort and a filter are orders of record numbers. The texts
// are folded for the filter when it is first used.
constexpr std::string_view kScript = R"js(
(function () {
  "use strict";
  var doc = document;
  function byId(id) { return doc.getElementById(id); }
  var figures = JSON.parse(byId("figures").textContent);
  var FOLD = JSON.parse(byId("fold").textContent);
  var N = figures.count, D = figures.places;
  var shownText = new Array(N), foldedText = null;
  // A price in whole units of the page's places (NaN for none); the few past 2^53 as BigInts,
  // those outside the money rule as doubles.
  var units = new Float64Array(N), bigUnits = new Map(), oddPrice = new Map();
  var at = 0;
  doc.querySelectorAll("script.rows").forEach(function (block) {
    var c = JSON.parse(block.textContent);
    for (var i = 0; i < c.r.length; i++, at++) {
      shownText[at] = c.r[i];
      var p = c.p[i];
      if (typeof p === "number") units[at] = p;
      else {
        units[at] = NaN;
        if (typeof p === "string" && p[0] === "u") bigUnits.set(at, BigInt(p.slice(1)));
        else if (p !== null) oddPrice.set(at, Number(p));
      }
    }
    block.remove();
  });

  function money(v) {
    var s = String(v), sign = "";
    if (s[0] === "-") { sign = "-"; s = s.slice(1); }
    if (D === 0) return sign + s;
    while (s.length <= D) s = "0" + s;
    return sign + s.slice(0, s.length - D) + "." + s.slice(s.length - D);
  }
  function valueOf(list, count) {
    var exact = figures.safe ? 0 : BigInt(0), odd = 0, anyOdd = false;
    for (var k = 0; k < count; k++) {
      var r = list === null ? k : list[k], u = units[r];
      if (u === u) exact += figures.safe ? u : BigInt(u);
      else if (bigUnits.has(r)) exact += bigUnits.get(r);
      else if (oddPrice.has(r)) { odd += oddPrice.get(r); anyOdd = true; }
    }
    if (!anyOdd) return money(exact);
    return String(Number((Number(exact) / Math.pow(10, D) + odd).toPrecision(15)));
  }
  function fold(text) {
    var out = "";
    for (var ch of text) { var f = FOLD[ch]; out += f === undefined ? ch : f; }
    return out;
  }
  // Every record's cells folded, the record number first. The browser's own lower case is the
  // fold's for every letter a record can hold but a final sigma; the accents go after it.
  var OTHER = /[^\x00-\x7f]/, OTHERS = /[^\x00-\x7f]/g;
  function foldOther(ch) {
    if (ch === "\u03c2") return "\u03c3";
    var f = FOLD[ch];
    return f === undefined ? ch : f;
  }
  function foldAll() {
    if (foldedText !== null) return;
    foldedText = new Array(N);
    for (var r = 0; r < N; r++) {
      var low = (String(r + 1) + "\t" + shownText[r]).toLowerCase();
      foldedText[r] = OTHER.test(low) ? low.replace(OTHERS, foldOther) : low;
    }
  }
  function field(line, index) {
    var from = 0;
    for (var i = 0; i < index; i++) from = line.indexOf("\t", from) + 1;
    var to = line.indexOf("\t", from);
    return to < 0 ? line.slice(from) : line.slice(from, to);
  }

  var grid = byId("grid"), head = byId("head"), body = byId("body"), rowBox = byId("rows");
  var heads = Array.prototype.slice.call(head.children);
  var filter = byId("filter"), shown = byId("shown");
  var ROW = 20, TALLEST = 8000000;
  var order = null, view = null, viewCount = N, mask = null, needle = "";
  var sortColumn = -1, sortUp = true, drawn = [], queued = false;

  // Each column as wide as its widest value or the longest word of its heading.
  grid.style.setProperty("--columns", figures.widths.map(function (w, c) {
    var word = Math.max.apply(null, heads[c].textContent.split(" ").map(function (s) {
      return s.length;
    }));
    return "calc(" + Math.max(w, word) + "ch + 1ch)";
  }).join(" "));

  function rowAt(k) { return view === null ? (order === null ? k : order[k]) : view[k]; }
  function cells(r) {
    var list = shownText[r].split("\t");
    list.unshift(String(r + 1));
    return list;
  }
  function makeRow() {
    var row = doc.createElement("div");
    row.className = "tr";
    row.setAttribute("role", "row");
    for (var c = 0; c < heads.length; c++) {
      var cell = doc.createElement("span");
      cell.setAttribute("role", "cell");
      if (c === 0 || c >= 9) cell.className = "n";
      row.appendChild(cell);
    }
    return row;
  }
  function draw() {
    queued = false;
    var whole = viewCount * ROW, height = Math.min(whole, TALLEST);
    body.style.height = height + "px";
    var seen = Math.max(ROW, grid.clientHeight - head.offsetHeight);
    var top = Math.max(0, Math.min(grid.scrollTop, height - seen));
    // Past the height a browser can hold, the scroll bar stands for the rows in proportion.
    var at = whole > height && height > seen ? top * (whole - seen) / (height - seen) : top;
    var first = Math.min(viewCount, Math.floor(at / ROW));
    var count = Math.min(viewCount - first, Math.ceil(seen / ROW) + 1);
    while (drawn.length < count) drawn.push(rowBox.appendChild(makeRow()));
    for (var i = 0; i < drawn.length; i++) {
      var row = drawn[i];
      if (i >= count) { row.hidden = true; continue; }
      row.hidden = false;
      var r = rowAt(first + i);
      if (row.record === r) continue;
      row.record = r;
      var values = cells(r);
      for (var c = 0; c < values.length; c++) row.children[c].textContent = values[c];
    }
    rowBox.style.transform = "translateY(" + (top - (at - first * ROW)) + "px)";
  }
  function redraw() {
    if (!queued) { queued = true; requestAnimationFrame(draw); }
  }
  function report() {
    var list = view !== null ? view : order;
    shown.textContent = viewCount.toLocaleString("en-US") + " of " + N.toLocaleString("en-US") +
        " records shown, value " + valueOf(list, viewCount);
  }
  function narrow() {
    if (mask === null) { view = null; viewCount = N; }
    else {
      var hits = 0, k;
      for (k = 0; k < N; k++) hits += mask[k];
      view = new Uint32Array(hits);
      var j = 0;
      for (k = 0; k < N; k++) { var r = order === null ? k : order[k]; if (mask[r]) view[j++] = r; }
      viewCount = hits;
    }
    report();
    grid.scrollTop = 0;
    draw();
  }
  function find(text) {
    var want = fold(text);
    if (want === needle) return;
    // More letters narrow the rows already shown; anything else looks at every record.
    var within = needle !== "" && want.indexOf(needle) !== -1 ? view : null;
    needle = want;
    foldAll();
    if (want === "") mask = null;
    else {
      var next = new Uint8Array(N), k, r;
      if (within !== null) {
        for (k = 0; k < within.length; k++) {
          r = within[k];
          if (foldedText[r].indexOf(want) !== -1) next[r] = 1;
        }
      } else {
        for (r = 0; r < N; r++) if (foldedText[r].indexOf(want) !== -1) next[r] = 1;
      }
      mask = next;
    }
    narrow();
  }

  // Digits as numbers in a text ("Title 9" before "Title 10").
  function natural(text) {
    return /[0-9]/.test(text) ? text.replace(/[0-9]+/g, function (d) {
      d = d.replace(/^0+(?=.)/, "");
      return String.fromCharCode(0x40 + d.length) + d;
    }) : text;
  }
  function keysOf(column) {
    var keys, r;
    if (column === 9) {
      keys = new Float64Array(N);
      for (r = 0; r < N; r++) keys[r] = Number(field(shownText[r], 8));
    } else if (column === 10) {
      keys = new Float64Array(N);
      for (r = 0; r < N; r++) {
        var u = units[r];
        keys[r] = u === u ? u / Math.pow(10, D) : bigUnits.has(r) ?
            Number(bigUnits.get(r)) / Math.pow(10, D) : oddPrice.has(r) ? oddPrice.get(r) : NaN;
      }
    } else {
      foldAll();
      keys = new Array(N);
      for (r = 0; r < N; r++) keys[r] = natural(field(foldedText[r], column));
    }
    return keys;
  }
  function sortBy(column) {
    sortUp = column === sortColumn ? !sortUp : true;
    sortColumn = column;
    var s = sortUp ? 1 : -1, next = new Uint32Array(N), r;
    if (column === 0) {
      for (r = 0; r < N; r++) next[r] = sortUp ? r : N - 1 - r;
    } else {
      for (r = 0; r < N; r++) next[r] = r;
      var keys = keysOf(column);
      if (column >= 9) {
        // A price that is not a number goes last either way.
        next.sort(function (a, b) {
          var x = keys[a], y = keys[b];
          if (x !== x || y !== y) return x !== x ? (y !== y ? a - b : 1) : -1;
          return x < y ? -s : x > y ? s : a - b;
        });
      } else {
        next.sort(function (a, b) {
          var x = keys[a], y = keys[b];
          return x < y ? -s : x > y ? s : a - b;
        });
      }
    }
    order = next;
    for (var c = 0; c < heads.length; c++) {
      if (c === column) heads[c].setAttribute("aria-sort", sortUp ? "ascending" : "descending");
      else heads[c].removeAttribute("aria-sort");
    }
    narrow();
  }

  // On paper, the rows shown in their order, as a plain table (up to the plain table's size).
  var paper = byId("paper");
  function fillPaper() {
    var limit = Math.min(viewCount, figures.plain);
    var table = doc.createElement("table"), tr = table.createTHead().insertRow();
    heads.forEach(function (h, c) {
      var th = doc.createElement("th");
      th.textContent = h.textContent;
      if (c === 0 || c >= 9) th.className = "n";
      tr.appendChild(th);
    });
    var tbody = table.createTBody();
    for (var k = 0; k < limit; k++) {
      var values = cells(rowAt(k)), row = tbody.insertRow();
      for (var c = 0; c < values.length; c++) {
        var td = row.insertCell();
        td.textContent = values[c];
        if (c === 0 || c >= 9) td.className = "n";
      }
    }
    var note = null;
    if (limit < viewCount) {
      note = doc.createElement("p");
      note.className = "note";
      note.textContent = "The first " + limit.toLocaleString("en-US") + " of the " +
          viewCount.toLocaleString("en-US") + " records shown are printed.";
    }
    paper.replaceChildren.apply(paper, note === null ? [table] : [table, note]);
  }
  window.addEventListener("beforeprint", fillPaper);
  window.addEventListener("afterprint", function () { paper.replaceChildren(); });

  head.addEventListener("click", function (event) {
    var button = event.target.closest("button");
    if (button) sortBy(heads.indexOf(button.parentNode));
  });
  filter.addEventListener("input", function () { find(filter.value); });
  grid.addEventListener("scroll", redraw, {passive: true});
  window.addEventListener("resize", redraw);
  byId("tools").hidden = false;
  grid.hidden = false;
  report();
  draw();
  var sample = drawn[0];
  if (sample && sample.offsetHeight > 0 && sample.offsetHeight !== ROW) {
    ROW = sample.offsetHeight;
    draw();
  }
  doc.body.setAttribute("data-ready", String(performance.now()));
})();
)js";

}  // namespace

// The view starts with the newline that follows the opening delimiter of the raw string, and that
// newline is part of the text. A digest of a style element covers its content byte for byte, so
// whoever writes the page has to emit exactly this view, without trimming, indenting or escaping
// it. The text must not come to contain a closing style tag, which would end the element early,
// nor the raw string's own closing delimiter.
std::string_view HtmlPageStyle() {
    // The order of the rules matters to what this returns. The print block stands last, so that at
    // equal specificity it wins over the screen rules: #paper goes from none to block, and the
    // print colours replace the dark ones even when the browser prefers a dark scheme. On paper
    // #grid is hidden because it holds no more than a window of rows; the script fills #paper with
    // a full table on beforeprint, up to figures.plain rows, and empties it on afterprint.
    return kStyle;
}
// The script runs as soon as it is reached and looks its elements up at once, so the page has to
// place them and the data blocks before it. Blocks are read in document order with one running
// index, and their records together must number figures.count. A price is a number of whole units,
// a string "u" plus digits for a BigInt, another string for a double, or null for none. With two
// places, 1999 shows as 19.99, and 5 is padded to 005 and shows as 0.05. One double among the rows
// shown turns their total into a double rounded to 15 digits.
std::string_view HtmlPageScript() {
    // Order and mask are kept apart in this script so that a new sort keeps the filter and a new
    // filter keeps the sort. Going from "ab" to "abc" searches just the rows in view, since a row
    // without "ab" cannot hold "abc". Equal keys fall back to the record number in both
    // directions. Scrolling is scaled above 8,000,000px, which is 400,000 rows of 20px. With
    // 1,000,000 rows and 600px visible, the bottom scroll position 7,999,400 maps to 19,999,400,
    // so drawing starts at index 999,970 and its 30 rows reach the last record.
    return kScript;
}

// The index is the column number the script relies on too: 0 is the record number, 1 to 8 are
// sorted as text, 9 and 10 as numbers and aligned right. A record's tab-separated cells leave the
// record number out, so column 9 is read there as field 8, while the folded text puts the number
// in front and uses the column number unchanged. Moving or inserting a heading therefore means
// changing the tests against 9 and 10 in the script, the order of the cells and the list of widths
// together.
const char* HtmlColumnHeading(int column) {
    // There is no range check, so the caller must pass 0 to 10; 9 gives "Inventory #" and 10 gives
    // "Price". The pointer is to a string literal that lives as long as the program and must not
    // be freed. The wording also affects the layout, because the script makes a column at least as
    // wide as the longest word in its header cell: over values 5 characters wide, a cell reading
    // "Inventory #" gives max(5, 9), so 9ch plus 1ch for the padding. The spaces in a heading are
    // where it may wrap.
    return kHeadings[column];
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "cli/stats_command.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "cli/output_terminal.h"
#include "cli/partial_record.h"
#include "cli/progress_line.h"
#include "exchange/delimited_text.h"
#include "machine/money.h"
#include "machine/numbers_and_text.h"
#include "machine/visible_text.h"
#include "storage/collection_reader.h"

namespace tally {

namespace {

// Reads a collection's records once into an accumulator and writes the finished figures as a table
// with bars, CSV, TSV or JSON. RunStats drives the work: it feeds the reader's runs to the
// accumulator, moves a progress line along, and hands the result to Report, which picks the form.
// For the table, StatsTable measures the groups before it lays out a row, so that the columns line
// up and the bars of a column share one scale. Labels are measured in terminal columns, not bytes,
// and the terminal's description decides between block characters and plain ones.
std::string Fitted(const std::string& utf8, std::size_t width, bool blocks) {
    // The padding is counted in columns, since size() counts bytes and would pad a label with
    // accents too little.
    if (Columns(utf8) <= width) return utf8 + std::string(width - Columns(utf8), ' ');
    std::string out;
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Continuation bytes (10xxxxxx) are not counted, so a character is never split. The loop
        // stops where character number `width` begins, which leaves one column for the mark:
        // "Strategy" in 5 columns becomes "Stra~".
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && ++n == width) break;
        out += utf8[i];
    }
    return out + (blocks ? "\u2026" : "~");
}

std::string RightAligned(const std::string& text, std::size_t width) {
    // The test keeps the unsigned subtraction from wrapping; a text wider than the column comes
    // back whole.
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string Bar(double value, double max, int width, bool blocks) {
    // Written as !(value > 0) so that a NaN is caught too. The row gets blanks, which keep the
    // columns after the bar in place.
    if (width <= 0 || max <= 0 || !(value > 0))
        return std::string(static_cast<std::size_t>(std::max(width, 0)), ' ');
    static const char* const kEighths[] = {"\u258F", "\u258E", "\u258D", "\u258C",
                                           "\u258B", "\u258A", "\u2589"};
    std::string bar;
    int used = 0;
    if (blocks) {
        // The length in eighths of a cell: 5 out of 16 at width 10 is 25 eighths, three full
        // blocks and one eighth. At least one is drawn, so a small value still shows.
        const long eighths = std::max(1L, std::lround(value / max * width * 8));
        for (long i = 0; i < eighths / 8; ++i, ++used) bar += "\u2588";
        if (eighths % 8) {
            bar += kEighths[eighths % 8 - 1];
            ++used;
        }
    } else {
        const long cells = std::max(1L, std::lround(value / max * width));
        bar.assign(static_cast<std::size_t>(cells), '#');
        used = static_cast<int>(cells);
    }
    // Padded by the cells used, not by the string's size, because a block character takes three
    // bytes.
    return bar + std::string(static_cast<std::size_t>(std::max(width - used, 0)), ' ');
}

// One line, or a figure a line where that is wider than the terminal.
std::string Summary(const PriceFigures& f, int columns) {
    std::vector<std::string> parts = {
        std::to_string(f.count) + (f.count == 1 ? " record" : " records"), "value " + f.valueText};
    // An empty mean text means there is no mean, and the median is left out with it.
    if (!f.meanText.empty()) {
        // A sum outside the money rule (a huge or tiny price) has no places to round to.
        parts.push_back("mean " + f.meanText +
                        (f.sum.exact() ? " (" + MeanPrecisionText(f.meanPlaces) + ")" : ""));
        parts.push_back("median " + f.medianText);
    } else {
        parts.push_back("no mean or median");
    }
    std::string line;
    for (const std::string& part : parts) line += (line.empty() ? "" : ", ") + part;
    // Too wide for one line, so it is built again from the same parts with line breaks in place of
    // commas.
    if (static_cast<int>(line.size()) > columns) {
        line.clear();
        for (const std::string& part : parts) line += (line.empty() ? "" : "\n") + part;
    }
    line += '\n';
    if (f.unpriced > 0) {
        line += std::to_string(f.unpriced) +
                (f.unpriced == 1 ? " record has a price that is not a number; it is"
                                 : " records have a price that is not a number; they are") +
                " left out of the value\n";
    }
    return line;
}

// A JSON string, escaped as the exchange formats escape one.
std::string JsonString(const std::string& text) {
    // With the replace handler, bytes that are not valid UTF-8 become U+FFFD; the default handler
    // would throw.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The figures' members, one a line at `indent`; the money as the decimals shown elsewhere.
void AppendFigures(std::string& out, const PriceFigures& f, const std::string& indent) {
    // A missing mean or median becomes null, as JSON needs some value after the colon.
    auto number = [](const std::string& text) { return text.empty() ? std::string("null") : text; };
    out += indent + "\"records\": " + std::to_string(f.count) + ",\n";
    out += indent + "\"unpriced\": " + std::to_string(f.unpriced) + ",\n";
    out += indent + "\"value\": " + f.valueText + ",\n";
    out += indent + "\"mean\": " + number(f.meanText) + ",\n";
    // No comma or line end here: the callers either go on with more members or close the object.
    out += indent + "\"median\": " + number(f.medianText);
}

std::string Report(const CollectionStats& stats, const StatsOptions& options) {
    if (!options.format) return StatsTable(stats, options.by, options.terminal);
    if (*options.format == ExchangeFormat::Json) {
        std::string out = "{\n";
        AppendFigures(out, stats.all, "  ");
        // JSON's numbers keep no trailing zeros: the places of the means are said.
        out += ",\n  \"mean_places\": " + std::to_string(stats.all.meanPlaces);
        if (options.by) {
            out +=
                ",\n  \"by\": " + JsonString(StatsGroupingName(*options.by)) + ",\n  \"groups\": ";
            // The loop writes the brackets with its first and last group, so an empty list needs
            // them written here.
            if (stats.groups.empty()) out += "[]";
            for (std::size_t i = 0; i < stats.groups.size(); ++i) {
                const StatsGroup& g = stats.groups[i];
                out += i == 0 ? "[\n" : ",\n";
                out += "    {\n      \"group\": " + JsonString(g.label) +
                       ",\n      \"named\": " + (g.named ? "true" : "false") + ",\n";
                AppendFigures(out, g.figures, "      ");
                out += "\n    }";
                if (i + 1 == stats.groups.size()) out += "\n  ]";
            }
        }
        return out + "\n}\n";
    }
    // Json has returned above; whatever is not Csv comes out as Tsv, so a further format needs its
    // own branch.
    const Delimited format =
        *options.format == ExchangeFormat::Csv ? Delimited::Csv : Delimited::Tsv;
    std::string out;
    // The names stand in the order in which `row` gives its values; the two must change together.
    AppendDelimitedRow(out, format, {"group", "records", "unpriced", "value", "mean", "median"});
    auto row = [&](std::string_view label, const PriceFigures& f) {
        const std::string count = std::to_string(f.count), unpriced = std::to_string(f.unpriced);
        AppendDelimitedRow(out, format,
                           {label, count, unpriced, f.valueText, f.meanText, f.medianText});
    };
    // The whole collection first, then its groups.
    row("(all)", stats.all);
    for (const StatsGroup& g : stats.groups) row(g.label, g.figures);
    return out;
}

}  // namespace

std::string StatsTable(const CollectionStats& stats, std::optional<StatsGrouping> by,
                       const OutputTerminal& terminal) {
    std::string out = Summary(stats.all, terminal.columns);
    if (!by || stats.groups.empty()) return out;
    const std::string header = StatsGroupingName(*by);
    // The starting widths 7 and 5 are the lengths of the headings "records" and "value".
    std::size_t labelWidth = Columns(header), countWidth = 7, valueWidth = 5;
    std::int64_t maxCount = 0;
    double maxValue = 0;
    for (const StatsGroup& g : stats.groups) {
        labelWidth = std::max(labelWidth, Columns(g.label));
        countWidth = std::max(countWidth, std::to_string(g.figures.count).size());
        valueWidth = std::max(valueWidth, g.figures.valueText.size());
        maxCount = std::max(maxCount, g.figures.count);
        // Stays 0 when no group's total is above zero, and Bar then draws blanks.
        maxValue = std::max(maxValue, g.figures.total);
    }
    // A narrow terminal cuts the labels rather than the bars.
    labelWidth = std::min<std::size_t>(
        labelWidth, std::max<std::size_t>(8, static_cast<std::size_t>(terminal.columns) / 4));
    // The 6 is the spaces of a row: two after the label, one after the count, two before the value
    // and one after it.
    const int fixed = static_cast<int>(labelWidth + countWidth + valueWidth) + 6;
    // The two bars share what is left: 80 columns with widths 10, 7 and 8 make `fixed` 31, and
    // each bar gets 24.
    int barWidth = (std::max(terminal.columns, 20) - fixed) / 2;
    // Also catches a negative width on a narrow terminal; Bar then returns an empty string.
    if (barWidth < 4) barWidth = 0;

    out += '\n';
    out += TrimRight(Fitted(header, labelWidth, terminal.utf8) + "  " +
                     RightAligned("records", countWidth) + " " +
                     std::string(static_cast<std::size_t>(barWidth), ' ') + "  " +
                     RightAligned("value", valueWidth)) +
           '\n';
    for (const StatsGroup& g : stats.groups) {
        std::string line = Fitted(g.label, labelWidth, terminal.utf8) + "  " +
                           RightAligned(std::to_string(g.figures.count), countWidth) + " " +
                           Bar(static_cast<double>(g.figures.count), static_cast<double>(maxCount),
                               barWidth, terminal.utf8) +
                           "  " + RightAligned(g.figures.valueText, valueWidth) + " " +
                           Bar(g.figures.total, maxValue, barWidth, terminal.utf8);
        out += TrimRight(line) + '\n';
    }
    return out;
}

int RunStats(const StatsOptions& options, std::ostream& out, std::ostream& err) {
    // One pass over the stored records, a block at a time; the command line checks what reached
    // the output, and reports a collection it cannot read.
    CollectionReader reader(options.collection);
    // Goes to `err`, so that `out` holds nothing but the report.
    NotePartialRecord(reader, "stats", options.collection, err);
    StatsAccumulator stats(options.by, StatsMedians::Keep, reader.count());
    ProgressLine progress("tallybook stats", static_cast<std::uint64_t>(reader.count()),
                          "records read");
    const std::uint8_t* run = nullptr;
    std::int64_t count = 0;
    while (reader.NextRun(run, count)) {
        // The run is consumed before NextRun is called again and sets the pointer anew.
        stats.Feed(run, static_cast<std::size_t>(count));
        progress.Update(static_cast<std::uint64_t>(reader.recordNo()));
    }
    // Wiped before the report is written, so that the two do not mix on a terminal.
    progress.Done();
    out << Report(stats.Finish(), options);
    return 0;
}

}  // namespace tally

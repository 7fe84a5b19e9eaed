// SPDX-License-Identifier: MIT
#include "cli/stats_command.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "cli/delimited_text.h"
#include "cli/output_terminal.h"
#include "cli/whole_collection.h"
#include "machine/numbers_and_text.h"

namespace tally {

namespace {

// Turns a collection's figures into text: a table with bars fitted to the terminal, or JSON or
// delimited rows for scripts. RunStats reads the records, has CollectStats group them and prints
// what Report returns; Report picks the form and leaves the table to StatsTable. StatsTable goes
// through the groups twice, first for the column widths and the greatest values, then to draw each
// row against them. Labels are measured with Columns, since they are UTF-8, and figures by their
// bytes.
std::string Fitted(const std::string& utf8, std::size_t width, bool blocks) {
    if (Columns(utf8) <= width) return utf8 + std::string(width - Columns(utf8), ' ');
    std::string out;
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only the others are counted.
        // Stopping at the start of character number `width` keeps whole characters and leaves a
        // place for the mark: a width of 8 gives seven characters and the mark.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && ++n == width) break;
        out += utf8[i];
    }
    return out + (blocks ? "\u2026" : "~");
}

std::string RightAligned(const std::string& text, std::size_t width) {
    // Compared first because the unsigned subtraction would wrap; a text wider than the column
    // comes back whole.
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// Draws `value` as its share of `max`, padded to `width` cells so that what follows stays in line;
// `value` must not exceed `max`. With blocks a cell has eight steps: 5 of 8 over 10 cells is 50
// eighths, so six full cells, a two-eighths block and three spaces.
std::string Bar(double value, double max, int width, bool blocks) {
    if (width <= 0 || max <= 0 || !(value > 0))
        return std::string(static_cast<std::size_t>(std::max(width, 0)), ' ');
    static const char* const kEighths[] = {"\u258F", "\u258E", "\u258D", "\u258C",
                                           "\u258B", "\u258A", "\u2589"};
    std::string bar;
    int used = 0;
    if (blocks) {
        // At least one step, so that a small value still shows: 1 of 1000 over 4 cells would round
        // to 0.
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
    return bar + std::string(static_cast<std::size_t>(std::max(width - used, 0)), ' ');
}

// One line, or a figure a line where that is wider than the terminal.
std::string Summary(const PriceFigures& f, int columns) {
    std::vector<std::string> parts = {
        std::to_string(f.count) + (f.count == 1 ? " record" : " records"),
        "value " + NumberText(f.total)};
    // The median is read on the strength of the mean alone, so the two must be set or missing
    // together.
    if (f.mean) {
        parts.push_back("mean " + NumberText(*f.mean));
        parts.push_back("median " + NumberText(*f.median));
    } else {
        parts.push_back("no mean or median");
    }
    std::string line;
    for (const std::string& part : parts) line += (line.empty() ? "" : ", ") + part;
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

nlohmann::ordered_json Figures(const PriceFigures& f) {
    nlohmann::ordered_json j;
    j["records"] = f.count;
    j["unpriced"] = f.unpriced;
    j["value"] = f.total;
    // Null rather than a missing key, so each object has the same keys.
    j["mean"] = f.mean ? nlohmann::ordered_json(*f.mean) : nlohmann::ordered_json(nullptr);
    j["median"] = f.median ? nlohmann::ordered_json(*f.median) : nlohmann::ordered_json(nullptr);
    return j;
}

std::string Report(const CollectionStats& stats, const StatsOptions& options) {
    if (!options.format) return StatsTable(stats, options.by, options.terminal);
    if (*options.format == ExchangeFormat::Json) {
        nlohmann::ordered_json j = Figures(stats.all);
        if (options.by) {
            j["by"] = StatsGroupingName(*options.by);
            nlohmann::ordered_json groups = nlohmann::ordered_json::array();
            for (const StatsGroup& g : stats.groups) {
                nlohmann::ordered_json row;
                row["group"] = g.label;
                row["named"] = g.named;
                row.update(Figures(g.figures));
                groups.push_back(std::move(row));
            }
            j["groups"] = std::move(groups);
        }
        // With `replace`, bytes that are not valid UTF-8 come out as U+FFFD; the default handler
        // would throw.
        return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
    }
    // Json has returned above, and whatever is not Csv is written as Tsv, so a new exchange format
    // needs its own case before this.
    const Delimited format =
        *options.format == ExchangeFormat::Csv ? Delimited::Csv : Delimited::Tsv;
    std::string out;
    AppendDelimitedRow(out, format, {"group", "records", "unpriced", "value", "mean", "median"});
    auto row = [&](std::string_view label, const PriceFigures& f) {
        const std::string count = std::to_string(f.count), unpriced = std::to_string(f.unpriced),
                          value = NumberText(f.total), mean = f.mean ? NumberText(*f.mean) : "",
                          median = f.median ? NumberText(*f.median) : "";
        AppendDelimitedRow(out, format, {label, count, unpriced, value, mean, median});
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
    // 7 and 5 are the lengths of the headings "records" and "value", so the columns are never
    // narrower than those.
    std::size_t labelWidth = Columns(header), countWidth = 7, valueWidth = 5;
    std::int64_t maxCount = 0;
    double maxValue = 0;
    for (const StatsGroup& g : stats.groups) {
        labelWidth = std::max(labelWidth, Columns(g.label));
        countWidth = std::max(countWidth, std::to_string(g.figures.count).size());
        valueWidth = std::max(valueWidth, NumberText(g.figures.total).size());
        maxCount = std::max(maxCount, g.figures.count);
        maxValue = std::max(maxValue, g.figures.total);
    }
    // A narrow terminal cuts the labels rather than the bars.
    labelWidth = std::min<std::size_t>(
        labelWidth, std::max<std::size_t>(8, static_cast<std::size_t>(terminal.columns) / 4));
    // The 6 is the spaces between the columns (2, 1, 2 and 1). With 80 columns and widths of 10, 7
    // and 8, `fixed` is 31, each bar gets 24 and the line takes 79.
    const int fixed = static_cast<int>(labelWidth + countWidth + valueWidth) + 6;
    int barWidth = (std::max(terminal.columns, 20) - fixed) / 2;
    // Also turns a negative width into 0, which the cast to size_t below needs.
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
                           "  " + RightAligned(NumberText(g.figures.total), valueWidth) + " " +
                           Bar(g.figures.total, maxValue, barWidth, terminal.utf8);
        // The last bar is padded to its full width; trimming keeps those spaces out of the output.
        out += TrimRight(line) + '\n';
    }
    return out;
}

// The whole report is built before anything goes to `out`, so a collection that cannot be read
// leaves no partial report.
int RunStats(const StatsOptions& options, std::ostream& out, std::ostream& err) {
    // The command line checks what reached the output, and reports a collection it cannot read.
    const std::vector<CollectionRecord> records =
        ReadWholeCollection(options.collection, "stats", err);
    out << Report(CollectStats(records, options.by), options);
    return 0;
}

}  // namespace tally

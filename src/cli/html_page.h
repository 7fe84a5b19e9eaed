// SPDX-License-Identifier: MIT
#pragma once
// A collection as one web page that stands alone: style and script inside it, nothing fetched.
// The records are data in the page, drawn a window of rows at a time, so that a page of any size
// opens, sorts and filters at once; a collection that fits a plain table is one too, for a
// browser without scripts and for paper. Columns sort by a click on their header, a filter box
// folds case and accents as find does, the count and value of the rows shown, and the figures by
// type and by year as charts.
#include <ostream>
#include <string>
#include <string_view>

namespace tally {

struct HtmlPageOptions {
    std::string title;  // the page's heading
    std::string made;   // when it was made, as the page shows it ("2027-01-01 16:30")
};

// Collections up to this size are a plain table as well, readable with scripts off.
inline constexpr std::int64_t kPlainTableRecords = 50000;

// Reads the collection twice, the figures first and then the rows, so that memory stays the same
// at any size. Throws ServiceError when it cannot be read; says on `err` when bytes after the last
// record are a partial one, which is left out.
void WriteHtmlPage(const std::string& collection, const HtmlPageOptions& options, std::ostream& out,
                   std::ostream& err);

// Text with &, <, >, " and ' as entities: safe in an element and in a quoted attribute.
void AppendHtmlEscaped(std::string& out, std::string_view text);

}  // namespace tally

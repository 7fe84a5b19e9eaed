// SPDX-License-Identifier: MIT
#pragma once
// A collection as one web page that stands alone: styles and script inside it, nothing fetched.
// Every record in a table with all its fields (readable with scripts off), columns sorted by a
// click on their header, a filter box that folds case and accents as find does, the count and
// value of the rows shown, and the figures by type and by year as inline SVG charts.
#include <ostream>
#include <string>
#include <vector>

#include "storage/record.h"

namespace tally {

// `title`: what the page is called, the collection's name.
void WriteHtmlPage(const std::string& title, const std::vector<CollectionRecord>& records,
                   std::ostream& out);

// Text with &, <, >, " and ' as entities: safe in an element and in a quoted attribute.
void AppendHtmlEscaped(std::string& out, std::string_view text);

}  // namespace tally

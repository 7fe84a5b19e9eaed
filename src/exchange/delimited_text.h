// SPDX-License-Identifier: MIT
#pragma once
// Rows of a report as CSV (RFC 4180: CRLF, a field with a comma, a quote or a line break quoted)
// or TSV (LF; a tab or line break in a field becomes a space, a field with a quote quoted), for
// the header of an export and the reports of compare and stats.
#include <string>
#include <string_view>
#include <vector>

namespace tally {

enum class Delimited { Csv, Tsv };

void AppendDelimitedRow(std::string& out, Delimited format,
                        const std::vector<std::string_view>& fields);

// A double as the shortest text that reads back as it.
std::string NumberText(double value);

}  // namespace tally

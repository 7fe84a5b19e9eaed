#pragma once
// Which of the three exchange formats a command reads or writes.
#include <optional>
#include <string>

namespace tally {

enum class ExchangeFormat { Csv, Tsv, Json };

// "csv", "tsv" or "json", any case.
std::optional<ExchangeFormat> ParseExchangeFormat(const std::string& name);
// The format a file name's extension names (.csv, .tsv, .json), else csv.
ExchangeFormat FormatOfFileName(const std::string& name);

}  // namespace tally

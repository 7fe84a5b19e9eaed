// SPDX-License-Identifier: MIT
#pragma once
// The exchange formats, listed once: every command's format names, the parser of a --format
// value and the format of a file's extension come from kExchangeFormats.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tally {

enum class ExchangeFormat { Csv, Tsv, Json, JsonLines, Html };

// Which commands take a format: export writes every one, find those of a row a record, import
// reads those it can.
enum class FormatUse { Export, Find, Import };

struct ExchangeFormatInfo {
    ExchangeFormat format;
    // The --format value and the file extension that names it.
    std::string_view name;
    // Whether import reads it.
    bool readable;
    // Whether it is a row a record, as find writes them (a web page is one whole).
    bool rows;
};

// In the order the help lists them; the first is the default. To add a format: a row here, its
// layout (cli/exchange_layout.h) and its reader's case (cli/exchange_reader.cpp).
inline constexpr std::array<ExchangeFormatInfo, 5> kExchangeFormats = {{
    {ExchangeFormat::Csv, "csv", true, true},
    {ExchangeFormat::Tsv, "tsv", true, true},
    {ExchangeFormat::Json, "json", true, true},
    {ExchangeFormat::JsonLines, "jsonl", true, true},
    {ExchangeFormat::Html, "html", false, false},
}};

std::span<const ExchangeFormatInfo> ExchangeFormats();

// The names joined by `separator`, for the help ("csv|tsv|json") and the option checks.
std::string ExchangeFormatNames(std::string_view separator, FormatUse use = FormatUse::Export);
// The names one by one.
std::vector<std::string> ExchangeFormatNameList(FormatUse use);
// A format's name, any case.
std::optional<ExchangeFormat> ParseExchangeFormat(const std::string& name);
// The format import reads from a file with that name's extension (.csv, .tsv, .json, .jsonl),
// else csv.
ExchangeFormat FormatOfFileName(const std::string& name);

}  // namespace tally

/*
 * Answers every question about format names from one constant table, so listing, parsing and
 * naming agree. A file name's format is found by passing its extension to the same parser that
 * reads a format name.
 */
#include "cli/exchange_format.h"

#include <array>

#include "machine/numbers_and_text.h"

namespace tally {

namespace {

// To add a format: a row here, then its writer and reader cases (exchange_writer.cpp,
// exchange_reader.cpp).
constexpr std::array<ExchangeFormatInfo, 4> kExchangeFormats = {{
    {ExchangeFormat::Csv, "csv", true},
    {ExchangeFormat::Tsv, "tsv", true},
    {ExchangeFormat::Json, "json", true},
    {ExchangeFormat::JsonLines, "jsonl", true},
}};

}  // namespace

std::span<const ExchangeFormatInfo> ExchangeFormats() {
    return kExchangeFormats;
}

std::string ExchangeFormatNames(std::string_view separator, bool readableOnly) {
    std::string names;
    for (const ExchangeFormatInfo& info : kExchangeFormats) {
        if (readableOnly && !info.readable) continue;
        // Testing `names` rather than the index keeps a skipped first row from leaving a leading
        // separator.
        if (!names.empty()) names += separator;
        names += info.name;
    }
    return names;
}

std::optional<ExchangeFormat> ParseExchangeFormat(const std::string& name) {
    const std::string upper = UpperCase(name);
    for (const ExchangeFormatInfo& info : kExchangeFormats)
        if (upper == UpperCase(std::string(info.name))) return info.format;
    return std::nullopt;
}

std::string_view ExchangeFormatName(ExchangeFormat format) {
    for (const ExchangeFormatInfo& info : kExchangeFormats)
        if (info.format == format) return info.name;
    // Reached only by a value with no row in the table.
    return kExchangeFormats.front().name;
}

ExchangeFormat FormatOfFileName(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    // A dot before the last slash belongs to a directory: `lists.json/mine` is csv, while
    // `lists/mine.JSON` is json.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return ExchangeFormat::Csv;
    return ParseExchangeFormat(name.substr(dot + 1)).value_or(ExchangeFormat::Csv);
}

}  // namespace tally

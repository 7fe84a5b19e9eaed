// SPDX-License-Identifier: MIT
#include "exchange/exchange_format.h"

#include "machine/numbers_and_text.h"

namespace tally {

namespace {

// Answers questions about formats from one table, kExchangeFormats: which names serve a use, which
// format a name means, and which one a file name implies. Both name lists are filtered through
// Serves, while ParseExchangeFormat is not, so it accepts "html" whatever the command.
bool Serves(const ExchangeFormatInfo& info, FormatUse use) {
    return use == FormatUse::Export || (use == FormatUse::Find && info.rows) ||
           (use == FormatUse::Import && info.readable);
}

}  // namespace

std::span<const ExchangeFormatInfo> ExchangeFormats() {
    return kExchangeFormats;
}

std::vector<std::string> ExchangeFormatNameList(FormatUse use) {
    std::vector<std::string> names;
    for (const ExchangeFormatInfo& info : kExchangeFormats)
        if (Serves(info, use)) names.emplace_back(info.name);
    return names;
}

std::string ExchangeFormatNames(std::string_view separator, FormatUse use) {
    std::string names;
    for (const std::string& name : ExchangeFormatNameList(use))
        names += (names.empty() ? "" : std::string(separator)) + name;
    return names;
}

std::optional<ExchangeFormat> ParseExchangeFormat(const std::string& name) {
    const std::string upper = UpperCase(name);
    for (const ExchangeFormatInfo& info : kExchangeFormats)
        if (upper == UpperCase(std::string(info.name))) return info.format;
    return std::nullopt;
}

ExchangeFormat FormatOfFileName(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    // A dot before the last slash belongs to a directory: "my.data/list" has no extension and
    // gives Csv.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return ExchangeFormat::Csv;
    const std::optional<ExchangeFormat> format = ParseExchangeFormat(name.substr(dot + 1));
    // A known name is not enough, as the format must be readable too: "a.TSV" gives Tsv, but
    // "page.html" falls back to Csv.
    for (const ExchangeFormatInfo& info : kExchangeFormats)
        if (format && info.format == *format && info.readable) return *format;
    return ExchangeFormat::Csv;
}

}  // namespace tally

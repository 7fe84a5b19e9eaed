#include "cli/exchange_format.h"

#include "machine/numbers_and_text.h"

namespace tally {

std::optional<ExchangeFormat> ParseExchangeFormat(const std::string& name) {
    const std::string upper = UpperCase(name);
    if (upper == "CSV") return ExchangeFormat::Csv;
    if (upper == "TSV") return ExchangeFormat::Tsv;
    if (upper == "JSON") return ExchangeFormat::Json;
    return std::nullopt;
}

ExchangeFormat FormatOfFileName(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return ExchangeFormat::Csv;
    return ParseExchangeFormat(name.substr(dot + 1)).value_or(ExchangeFormat::Csv);
}

}  // namespace tally

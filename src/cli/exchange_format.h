#pragma once
// The exchange formats, listed once: every command's format names, the parser of a --format
// value and the format of a file's extension come from kExchangeFormats.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tally {

enum class ExchangeFormat { Csv, Tsv, Json, JsonLines };

struct ExchangeFormatInfo {
    ExchangeFormat format;
    // The --format value and the file extension that names it.
    std::string_view name;
    // Whether import reads it (export and find write every format).
    bool readable;
};

// In the order the help lists them; the first is the default.
std::span<const ExchangeFormatInfo> ExchangeFormats();

// The names joined by `separator`, for the help ("csv|tsv|json") and the option checks.
std::string ExchangeFormatNames(std::string_view separator, bool readableOnly = false);
// A format's name, any case.
std::optional<ExchangeFormat> ParseExchangeFormat(const std::string& name);
std::string_view ExchangeFormatName(ExchangeFormat format);
// The format a file name's extension names (.csv, .tsv, .json, .jsonl), else csv.
ExchangeFormat FormatOfFileName(const std::string& name);

}  // namespace tally

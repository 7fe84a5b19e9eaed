// SPDX-License-Identifier: MIT
#include "cli/option_words.h"

#include <CLI/CLI.hpp>

namespace tally {

namespace {

// CLI11 names a set check "{csv,tsv,json}" in the option's type name.
std::vector<std::string> AllowedValues(const CLI::Option& option) {
    // The set is read back from the type name's text, so the result depends on how CLI11 words
    // that name.
    const std::string type = option.get_type_name();
    const std::size_t open = type.find('{');
    // When there is no "{", open is npos and this search starts past the end, so it gives npos as
    // well and the test below covers both.
    const std::size_t close = type.find('}', open);
    std::vector<std::string> values;
    if (open == std::string::npos || close == std::string::npos) return values;
    const std::string list = type.substr(open + 1, close - open - 1);
    // For "csv,tsv" the first comma is at 3, and min turns the missing second one into the size,
    // 7; start goes 0, 4, 8 and the loop ends. An empty list gives one empty value.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        values.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return values;
}

}  // namespace

std::vector<OptionWord> OptionWords(const CLI::App& app) {
    std::vector<OptionWord> longWords;
    std::vector<OptionWord> shortWords;
    for (const CLI::Option* option : app.get_options()) {
        if (!option->nonpositional()) continue;
        // A flag may stand without a value, so its minimum is 0.
        const bool takesValue = option->get_expected_min() > 0;
        const std::vector<std::string> values =
            takesValue ? AllowedValues(*option) : std::vector<std::string>{};
        const std::string description = option->get_description();
        for (const std::string& name : option->get_lnames())
            longWords.push_back({"--" + name, takesValue, values, description});
        for (const std::string& name : option->get_snames())
            shortWords.push_back({"-" + name, takesValue, values, description});
    }
    // Kept apart until here, so that "-o,--output" followed by "--bom" gives --output, --bom, -o.
    longWords.insert(longWords.end(), shortWords.begin(), shortWords.end());
    return longWords;
}

std::vector<std::string> PositionalNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options())
        if (!option->nonpositional()) names.push_back(option->get_name());
    return names;
}

}  // namespace tally

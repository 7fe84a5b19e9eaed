// SPDX-License-Identifier: MIT
#include "cli/completion.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <optional>

#include "cli/option_words.h"
#include "cli/subcommand_registry.h"

namespace tally {

namespace {

// Works out completion candidates from the words typed so far, the last being the partial one. A
// single word is matched against the subcommand names or the two global options. With more, the
// subcommand sets up a scratch CLI::App, whose options and positionals are read back and compared
// with the words before the last. That walk decides whether the last word is an option's value, an
// option or a positional. No words, or an unknown subcommand, print nothing.
constexpr const char* kFiles = ":files";

void PrintMatching(const std::vector<std::string>& candidates, const std::string& partial,
                   const std::string& prefix, std::ostream& out) {
    for (const std::string& candidate : candidates)
        if (candidate.starts_with(partial)) out << prefix << candidate << '\n';
}

const OptionWord* FindWord(const std::vector<OptionWord>& words, const std::string& spelling) {
    for (const OptionWord& word : words)
        if (word.spelling == spelling) return &word;
    return nullptr;
}

void CompleteValue(const OptionWord& option, const std::string& partial, const std::string& prefix,
                   std::ostream& out) {
    // No listed values means the option takes free input, so the file marker goes out and neither
    // `partial` nor `prefix` plays a part.
    if (option.values.empty()) {
        out << kFiles << '\n';
        return;
    }
    PrintMatching(option.values, partial, prefix, out);
}

}  // namespace

void Complete(const std::vector<std::string>& words, std::ostream& out) {
    if (words.empty()) return;
    const std::string& partial = words.back();
    if (words.size() == 1) {
        if (partial.starts_with("-")) {
            PrintMatching({"--help", "--version"}, partial, "", out);
            return;
        }
        std::vector<std::string> names;
        for (const Subcommand& sub : Subcommands()) names.emplace_back(sub.name);
        PrintMatching(names, partial, "", out);
        return;
    }
    const Subcommand* sub = FindSubcommand(words.front());
    if (!sub) return;
    CLI::App app;
    sub->setUp(app);
    const std::vector<OptionWord> options = OptionWords(app);

    // Walk the words before the last: options, their values and the positionals given.
    std::size_t positionals = 0;
    bool afterDoubleDash = false;
    const OptionWord* awaitingValue = nullptr;
    // Starts after the subcommand and stops short of the partial word. With "compare --only owned
    // mine", --only awaits a value, "owned" uses it up, and `positionals` is still 0 at "mine".
    for (std::size_t i = 1; i + 1 < words.size(); ++i) {
        const std::string& word = words[i];
        if (awaitingValue) {
            awaitingValue = nullptr;
        } else if (afterDoubleDash || word.size() < 2 || word[0] != '-') {
            // A lone "-" is shorter than two characters and counts as a positional, as does
            // whatever follows "--".
            ++positionals;
        } else if (word == "--") {
            afterDoubleDash = true;
        } else if (const OptionWord* option = FindWord(options, word)) {
            if (option->takesValue) awaitingValue = option;
        }
    }
    if (awaitingValue) {
        CompleteValue(*awaitingValue, partial, "", out);
        return;
    }
    if (!afterDoubleDash && partial.starts_with("-")) {
        const std::size_t equals = partial.find('=');
        // "--format=c" splits at index 8: "c" is matched against the option's values and
        // "--format=" goes back in front, giving "--format=csv".
        if (partial.starts_with("--") && equals != std::string::npos) {
            if (const OptionWord* option = FindWord(options, partial.substr(0, equals))) {
                if (option->takesValue)
                    CompleteValue(*option, partial.substr(equals + 1),
                                  partial.substr(0, equals + 1), out);
            }
            return;
        }
        std::vector<std::string> spellings;
        for (const OptionWord& option : options) spellings.push_back(option.spelling);
        PrintMatching(spellings, partial, "", out);
        return;
    }
    const std::vector<std::string> names = PositionalNames(app);
    if (positionals < names.size() &&
        (names[positionals] == "COLLECTION" || names[positionals] == "FILE"))
        out << kFiles << '\n';
}

}  // namespace tally

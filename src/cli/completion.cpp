// SPDX-License-Identifier: MIT
#include "cli/completion.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <optional>

#include "cli/option_words.h"
#include "cli/subcommand_registry.h"

namespace tally {

namespace {

constexpr const char* kFiles = ":files";

// A word that may be offered, and its line of the help (none for a value).
struct Candidate {
    std::string word;
    std::string description;
};

// Holds the stream by reference, so the stream must outlive it.
class Candidates {
  public:
    Candidates(std::ostream& out, bool described) : out_(out), described_(described) {}

    // Those of `candidates` that begin with `partial`, each after `prefix`.
    void PrintMatching(const std::vector<Candidate>& candidates, const std::string& partial,
                       const std::string& prefix) {
        for (const Candidate& c : candidates) {
            // The comparison minds case, and an empty `partial` matches every word, so completing
            // an empty word lists all candidates.
            if (!c.word.starts_with(partial)) continue;
            out_ << prefix << c.word;
            if (described_ && !c.description.empty()) out_ << '\t' << c.description;
            out_ << '\n';
        }
    }
    void PrintMatching(const std::vector<std::string>& words, const std::string& partial,
                       const std::string& prefix) {
        // The empty descriptions keep the tab out of these lines even when `described_` is set.
        std::vector<Candidate> candidates;
        for (const std::string& word : words) candidates.push_back({word, ""});
        PrintMatching(candidates, partial, prefix);
    }
    void Files() { out_ << kFiles << '\n'; }

  private:
    std::ostream& out_;
    bool described_;
};

// The pointer returned points into `words`, so that vector must stay alive and unchanged while it
// is used; null when no spelling is exactly equal.
const OptionWord* FindWord(const std::vector<OptionWord>& words, const std::string& spelling) {
    for (const OptionWord& word : words)
        if (word.spelling == spelling) return &word;
    return nullptr;
}

void CompleteValue(const OptionWord& option, const std::string& partial, const std::string& prefix,
                   Candidates& out) {
    // An option that lists no values of its own is completed with file names.
    if (option.values.empty()) {
        out.Files();
        return;
    }
    out.PrintMatching(option.values, partial, prefix);
}

}  // namespace

void Complete(const std::vector<std::string>& words, std::ostream& to, bool described) {
    if (words.empty()) return;
    Candidates out(to, described);
    const std::string& partial = words.back();
    if (words.size() == 1) {
        if (partial.starts_with("-")) {
            out.PrintMatching(std::vector<Candidate>{{"--help",
                                                      "what the program does, its "
                                                      "subcommands and settings"},
                                                     {"--version", "the version and the licence"}},
                              partial, "");
            return;
        }
        std::vector<Candidate> names;
        for (const Subcommand& sub : Subcommands())
            names.push_back({std::string(sub.name), std::string(sub.summary)});
        out.PrintMatching(names, partial, "");
        return;
    }
    const Subcommand* sub = FindSubcommand(words.front());
    if (!sub) return;
    // The app is set up only so that its options and positionals can be read from it; no command
    // line is parsed.
    CLI::App app;
    sub->setUp(app);
    const std::vector<OptionWord> options = OptionWords(app);

    // Walk the words before the last: options, their values and the positionals given.
    std::size_t positionals = 0;
    bool afterDoubleDash = false;
    const OptionWord* awaitingValue = nullptr;
    // Starts after the subcommand and stops before the word being completed. With `export a
    // --format c`, `a` counts as one positional and `--format` is left awaiting its value, so `c`
    // is completed as a format.
    for (std::size_t i = 1; i + 1 < words.size(); ++i) {
        const std::string& word = words[i];
        if (awaitingValue) {
            // The word after an option that takes a value is used up whatever it looks like, even
            // `--` or one with a leading dash.
            awaitingValue = nullptr;
        } else if (afterDoubleDash || word.size() < 2 || word[0] != '-') {
            // A lone `-` or an empty word is shorter than two characters and counts as a
            // positional.
            ++positionals;
        } else if (word == "--") {
            afterDoubleDash = true;
        } else if (const OptionWord* option = FindWord(options, word)) {
            // A word such as `--format=csv` equals no bare spelling, so it is passed over and the
            // next word is not mistaken for its value.
            if (option->takesValue) awaitingValue = option;
        }
    }
    if (awaitingValue) {
        CompleteValue(*awaitingValue, partial, "", out);
        return;
    }
    if (!afterDoubleDash && partial.starts_with("-")) {
        const std::size_t equals = partial.find('=');
        if (partial.starts_with("--") && equals != std::string::npos) {
            if (const OptionWord* option = FindWord(options, partial.substr(0, equals))) {
                // `--format=c` is matched as `c` with the prefix `--format=`, so the candidate
                // printed is the whole word, `--format=csv`.
                if (option->takesValue)
                    CompleteValue(*option, partial.substr(equals + 1),
                                  partial.substr(0, equals + 1), out);
            }
            return;
        }
        std::vector<Candidate> spellings;
        for (const OptionWord& option : options)
            spellings.push_back({option.spelling, option.description});
        out.PrintMatching(spellings, partial, "");
        return;
    }
    const std::vector<std::string> names = PositionalNames(app);
    // `positionals` counts those already given, so it is also the index of the one being
    // completed; past the last name nothing is offered.
    if (positionals < names.size() &&
        (names[positionals] == "COLLECTION" || names[positionals] == "FILE"))
        out.Files();
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// The spellings of a subcommand's options as its set-up declared them, for the checks of the
// words on the command line and for shell completion.
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tally {

struct OptionWord {
    std::string spelling;  // "--output" or "-o"
    bool takesValue = false;
    // The values its check allows ({csv,tsv,...}); empty when any value goes.
    std::vector<std::string> values;
    // Its one line in the help.
    std::string description;
};

// Long spellings first, in the order of declaration, then the short ones.
std::vector<OptionWord> OptionWords(const CLI::App& app);

// The names of the arguments that are not options (COLLECTION, FILE, ...), in order.
std::vector<std::string> PositionalNames(const CLI::App& app);

}  // namespace tally

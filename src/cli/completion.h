// SPDX-License-Identifier: MIT
#pragma once
// What the shells' completion scripts (completions/) ask: `tallybook __complete WORD...`, the
// words after `tallybook` up to the one being completed, prints the candidates for that last
// word one a line, or the line ":files" where a file name goes there. Everything comes from the
// subcommand registry, so a new subcommand, option or format completes with no script changed.
// `tallybook __complete_described WORD...` gives the same candidates, each subcommand and option
// followed by a tab and its one line of the help, for the shells that show them (zsh, fish).
#include <ostream>
#include <string>
#include <vector>

namespace tally {

inline constexpr const char* kCompleteWord = "__complete";
inline constexpr const char* kCompleteDescribedWord = "__complete_described";

void Complete(const std::vector<std::string>& words, std::ostream& out, bool described = false);

}  // namespace tally

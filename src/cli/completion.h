// SPDX-License-Identifier: MIT
#pragma once
// What the shells' completion scripts (completions/) ask: `tallybook __complete WORD...`, the
// words after `tallybook` up to the one being completed, prints the candidates for that last
// word one a line, or the line ":files" where a file name goes there. Everything comes from the
// subcommand registry, so a new subcommand, option or format completes with no script changed.
#include <ostream>
#include <string>
#include <vector>

namespace tally {

inline constexpr const char* kCompleteWord = "__complete";

void Complete(const std::vector<std::string>& words, std::ostream& out);

}  // namespace tally

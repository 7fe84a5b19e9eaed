// SPDX-License-Identifier: MIT
#pragma once
// What the argument parser found wrong, in the program's own words, and the check of a value
// against the words an option takes.
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace tally {

// The one line after "tallybook SUBCOMMAND: " for a parse error of `app` (the value quoted as
// typed; the caller escapes what reaches the terminal).
std::string UsageErrorText(const CLI::ParseError& error, const CLI::App& app);

// A check that the value is one of `names`, any case (the value becomes the name as listed);
// the help shows them as {a,b,c}.
CLI::Validator OneOf(std::vector<std::string> names);

}  // namespace tally

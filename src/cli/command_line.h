// SPDX-License-Identifier: MIT
#pragma once
// The command line beside the full-screen program: the subcommands of the registry, --help and
// --version. Data goes to `out`, messages to `err`.
#include <ostream>
#include <string>

namespace tally {

// Whether these arguments are for the command line rather than the full-screen program, which
// takes none or one collection name that is not an option.
bool IsCommandLine(int argc, const char* const* argv);

// What `tallybook --help` prints: both ways to start, the subcommands and the environment.
std::string TopLevelUsage();

// Runs `tallybook SUBCOMMAND ...`, `tallybook --help` or `--version`. The exit status: 0
// success, 1 a failure (an output that could not be written included), 2 a usage error (one
// line on `err` that says where to look).
int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace tally

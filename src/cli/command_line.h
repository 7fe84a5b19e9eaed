#pragma once
// The command line beside the full-screen program: export, import, find, check, print and
// restore. Data goes to `out`, messages to `err`.
#include <ostream>
#include <string>
#include <string_view>

namespace tally {

// Whether a first argument names a subcommand.
bool IsSubcommand(std::string_view word);

// What `tallybook --help` prints: both ways to start, the subcommands and the environment.
std::string TopLevelUsage();

// Runs `tallybook SUBCOMMAND ...` or `tallybook --help`. The exit status: 0 success, 1 a
// failure, 2 a usage error (with the usage on `err`).
int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace tally

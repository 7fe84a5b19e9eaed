// SPDX-License-Identifier: MIT
#pragma once
// The subcommands, each described once: its name, usage, summary, and the set-up that declares
// its options and gives back what it runs. The names main checks, the usage text, the help and
// the dispatch are all read from this table, so a subcommand cannot be half added.
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace tally {

// What a parsed subcommand does: data to `out`, messages to `err`; the exit status.
using SubcommandRun = std::function<int(std::ostream& out, std::ostream& err)>;

struct Subcommand {
    std::string_view name;
    // The arguments after the name, as the top-level usage shows them.
    std::string usage;
    // One line: what it does.
    std::string_view summary;
    // Declares the arguments and options on `app`; the run it returns reads the values the
    // parse left there.
    std::function<SubcommandRun(CLI::App& app)> setUp;
};

// In the order the help lists them.
std::span<const Subcommand> Subcommands();
// Nothing when no subcommand has that name.
const Subcommand* FindSubcommand(std::string_view name);

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "support/cli_run.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/command_line.h"

namespace tally::test {

// Runs the command line with string streams in place of the terminal, and moves whole files in and
// out as raw bytes. The argv pointers borrow from args, which outlives the call.
CliRun RunCli(const std::vector<std::string>& args) {
    std::vector<const char*> argv = {"tallybook"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    CliRun run;
    run.status = RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text can be read back at
    // once.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace tally::test

// SPDX-License-Identifier: MIT
#pragma once
// Runs the command line in the test's process, as `tallybook ARGS...` would run.
#include <string>
#include <vector>

namespace tally::test {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

CliRun RunCli(const std::vector<std::string>& args);

// A file's bytes as a string; empty when it does not exist.
std::string FileText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

}  // namespace tally::test

// SPDX-License-Identifier: MIT
#include "terminal/terminfo_copy.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

// Makes a reduced copy of a terminal description by passing it through two tools as text. infocmp
// prints the entry one capability a line, the lines of the unwanted capabilities are dropped, and
// tic compiles the rest into a new directory under /tmp. Both tools run through one helper that
// feeds a child's input and collects its output. The caller owns the directory returned and
// removes it after use.
extern char** environ;

namespace tally {

namespace {

// Runs the program with the arguments, its input from `input`, and returns its output; false
// when it cannot be run or fails. No shell: TERM comes from outside and is only an argument.
bool Run(const std::vector<std::string>& arguments, const std::string& input, std::string* output) {
    int in[2], out[2];
    // Close-on-exec matters here: a child that inherited in[1] would hold its own input open and
    // never see its end. The dup2 copies below lose the flag, so the child keeps just its standard
    // streams.
    if (::pipe2(in, O_CLOEXEC) != 0) return false;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // With the child's ends closed here too, the read loop below meets end of file once the child
    // has closed its output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    bool written = true;
    if (spawned == 0) {
        // Small texts (an entry is a few kilobytes), so writing all before reading cannot fill
        // both pipes at once.
        std::string_view left = input;
        while (!left.empty()) {
            const ssize_t n = ::write(in[1], left.data(), left.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                written = false;
                break;
            }
            // A write may take only part of the text; the rest goes round again.
            left.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    ::close(in[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        output->append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    // Without a child there is nothing to wait for, and waitpid with pid still 0 would take any
    // child of the process group.
    if (spawned != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A leading '-' would be read as an option by infocmp, and '/' is not in the accepted set:
// "xterm-256color" passes, "-x" and "a/b" do not.
bool PlainName(const std::string& term) {
    if (term.empty() || term.size() > 64 || term[0] == '-') return false;
    for (char c : term) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Whether a line of `infocmp -1` is the capability's: its name followed by '=' (a string), '#'
// (a number) or ',' (a flag).
bool IsCapability(const std::string& line, const std::string& name) {
    const std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, name.size(), name) != 0) return false;
    // For "\tbce," and "bce", at is 1 and after is 4, where the ',' stands; a longer name that
    // merely begins with "bce" has another letter there.
    const std::size_t after = at + name.size();
    return after < line.size() && (line[after] == '=' || line[after] == '#' || line[after] == ',');
}

}  // namespace

std::string WriteEntryWithout(const std::string& term, const std::vector<std::string>& left) {
    if (!PlainName(term)) return "";
    std::string entry;
    if (!Run({"infocmp", "-x", "-1", term}, "", &entry)) return "";
    std::istringstream lines(entry);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        bool leftOut = false;
        for (const std::string& name : left) leftOut = leftOut || IsCapability(line, name);
        if (!leftOut) kept += line + "\n";
    }
    // mkdtemp fills in the X's in place and returns this same array, so the return below copies
    // the path into a string.
    char pattern[] = "/tmp/tallybook-terminfo-XXXXXX";
    const char* directory = ::mkdtemp(pattern);
    if (directory == nullptr) return "";
    std::string ignored;
    if (!Run({"tic", "-x", "-o", directory, "-"}, kept, &ignored)) {
        RemoveEntryDirectory(directory);
        return "";
    }
    return directory;
}

void RemoveEntryDirectory(const std::string& directory) {
    std::error_code error;
    // The error_code form reports a failed removal without throwing; the error is dropped.
    std::filesystem::remove_all(directory, error);
}

}  // namespace tally

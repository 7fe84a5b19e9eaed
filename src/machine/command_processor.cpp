// SPDX-License-Identifier: MIT
#include "machine/command_processor.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "machine/service_error.h"

namespace tally {

// Picks a shell from the environment and runs it as a child in the same terminal. The parent
// ignores the keyboard signals before the fork, waits for the child, then restores its handlers
// before it reports a result or throws.
std::string CommandProcessorPath() {
    for (const char* name : {"COMSPEC", "SHELL"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as unset.
        if (value && *value) return value;
    }
    return "/bin/sh";
}

int RunSystemCommandProcessor() {
    std::string path = CommandProcessorPath();
    // While the shell has the terminal, its Ctrl-C and Ctrl-\ are its own, not ours.
    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // Ignored signals stay ignored across exec, which is why the child puts the defaults back
    // before it starts the shell.
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);

    pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGQUIT, SIG_DFL);
        ::signal(SIGPIPE, SIG_DFL);
        ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    int error = 0;
    if (pid < 0) {
        // Saved at once, since the sigaction calls below may overwrite errno.
        error = errno;
    } else {
        while (::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) break;
        }
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    if (pid < 0)
        throw ServiceError(std::string("Cannot run the command processor: ") +
                           std::strerror(error));
    // A shell that exits with 3 gives 3; one killed by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tally

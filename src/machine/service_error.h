// SPDX-License-Identifier: MIT
#pragma once
// A machine service that fails ends the program: it throws ServiceError, and the program's
// outermost frame restores the terminal, closes the files and reports the message.
#include <stdexcept>
#include <string>

namespace tally {

class ServiceError : public std::runtime_error {
  public:
    explicit ServiceError(const std::string& message) : std::runtime_error(message) {}
};

// Thrown by EndProgram (and by a terminating signal) to leave every loop at once.
struct ProgramEnded {
    int status = 0;
};

}  // namespace tally

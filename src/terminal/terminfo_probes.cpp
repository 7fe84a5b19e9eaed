// SPDX-License-Identifier: MIT
#include "terminal/terminfo_probes.h"

// Answers the set-up's questions from the loaded terminfo entry, the environment and an ioctl on
// standard output. The terminfo lookups need curses to have loaded an entry first.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace tally {

bool HasString(const char* capability) {
    const char* value = tigetstr(capability);
    // tigetstr gives null for an absent capability and -1 for a name that is not a string
    // capability; neither may be dereferenced.
    return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

std::string TerminfoString(const char* capability) {
    return HasString(capability) ? std::string(tigetstr(capability)) : std::string();
}

// rxvt-unicode and st pair some with other characters (the board with 'F'), which they then
// draw as those letters.
bool HasAlternateChar(std::string_view pairs, char vt100) {
    // Steps by pairs: in "aaqx", 'a' gives true and 'q' false. An odd last character is ignored.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs[i] == vt100) return pairs[i + 1] == vt100;
    }
    return false;
}

bool OnLinuxConsole() {
    char type = 0;
    // Only the call's success counts; the type it stores is not used.
    return ::ioctl(STDOUT_FILENO, KDGKBTYPE, &type) == 0;
}

bool TermStartsWith(const char* prefix) {
    const char* term = std::getenv("TERM");
    return term != nullptr && std::string_view(term).starts_with(prefix);
}

bool TermIs(const char* name) {
    const char* term = std::getenv("TERM");
    return term != nullptr && std::string_view(term) == name;
}

bool EnvironmentHas(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

bool InsideScreen() {
    return EnvironmentHas("STY");
}

}  // namespace tally

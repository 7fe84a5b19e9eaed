// SPDX-License-Identifier: MIT
#pragma once
// What the terminal is and what its terminfo entry says: the questions the terminal's set-up
// asks, of the entry curses has loaded and of the environment.
#include <string>
#include <string_view>

namespace tally {

// Whether the loaded entry has this string capability, not empty.
bool HasString(const char* capability);
// Its value, or "" where it has none.
std::string TerminfoString(const char* capability);
// Whether the terminal's alternate character set draws that VT100 character as the VT100 does:
// its acsc (`pairs`, TerminfoString("acsc")) pairs it with itself.
bool HasAlternateChar(std::string_view pairs, char vt100);
// Whether the output is the Linux console itself, not a terminal that only calls itself so.
bool OnLinuxConsole();

bool TermStartsWith(const char* prefix);
bool TermIs(const char* name);
// Whether the variable is set and not empty.
bool EnvironmentHas(const char* name);
// Whether GNU screen is the terminal (it sets STY in every window), whatever TERM says.
bool InsideScreen();

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// How long the terminal's input may pause inside an escape sequence before what is held counts
// as typed: the wait that tells a lone Esc from the first byte of an arrow key.
#include <chrono>

namespace tally {

// 250 ms unless ESCDELAY (milliseconds, as curses programs read it) says otherwise. The bytes
// of one key leave the terminal together, but a slow or busy link (ssh across a congested
// network) can hold the rest of them back by tens of milliseconds, and a 25 ms wait took a
// 30 ms gap for Esc. A quarter of a second rides out such gaps many times over, where curses'
// own second would leave every lone Esc hanging; a lone Esc still answers within a blink.
// A value that is not a whole number from 0 to 60000 is ignored.
inline constexpr std::chrono::milliseconds kDefaultEscapeWait{250};
std::chrono::milliseconds EscapeWait(const char* escdelay);

}  // namespace tally

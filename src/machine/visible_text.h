// SPDX-License-Identifier: MIT
#pragma once
// Text from outside (an imported file's header, a key, a value) quoted in a message for the
// terminal: every control character is shown escaped, so that none of it can move the cursor,
// clear the screen or set the title.
#include <string>
#include <string_view>

namespace tally {

// C0 controls and DEL as \xNN, C1 controls (which a UTF-8 terminal may take as ESC sequences)
// as \uNNNN, and bytes that are not UTF-8 as \xNN; the rest, backslashes included, unchanged.
std::string VisibleText(std::string_view text);

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// The single-line field editor behind every value the user types.
#include <string>

#include "kit/kit.h"

namespace tally {

// Edits text in a field of `width` cells at (row, column) until Enter, Esc, Up or Down, and
// returns the text as edited. lastKey is "" after Enter, else the key string that ended the edit.
// An initial text longer than the field is shown whole and can be shortened, never lengthened.
std::string EditField(Kit& k, const std::string& text, int row, int column, int width, int fg,
                      int bg, int cursorStart, int cursorStop);

// EditField in the highlight colours with the ordinary underline cursor, as every caller runs it.
std::string EditField(Kit& k, const std::string& text, int row, int column, int width);

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// Framed windows with their shadow, and the background's work area and key-hint line.
#include "kit/kit.h"

namespace tally {

// A box with a title row, a separator and a body; style 1 is double line, anything else single.
void DrawBox(Kit& k, int top, int left, int bottom, int right, int style);

// Paints the work area with its shade and rewrites the key-hint line and the name field.
void ShowKeyHints(Kit& k);

// The collection-name field on row 23: one space, the name, spaces to 36 cells, in the highlight
// colours (which stay set).
void ShowCollectionName(Kit& k);

// The "No Records" message that every operation shows for an empty collection; one keystroke.
void ShowNoRecords(Kit& k);

}  // namespace tally

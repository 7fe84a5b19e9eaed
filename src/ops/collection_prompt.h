// SPDX-License-Identifier: MIT
#pragma once
#include "kit/kit.h"

namespace tally {

// Asks for the collection's name and opens it (created when absent) as file number 1. To write
// in it, the program takes the collection's one-writer lock for as long as it stays open; a
// collection open in another Tallybook then gets a box that says so (one key) and is not opened.
// A program that only reads it (the listing) takes no lock. A cancel, like a busy collection,
// leaves collectionName empty and no collection open.
void PromptCollectionName(Kit& k, bool toWrite = true);

}  // namespace tally

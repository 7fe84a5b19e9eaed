#pragma once
#include "kit/kit.h"

namespace tally {

// Asks for the collection's name and opens it (created when absent) as file number 1, taking
// its one-writer lock for as long as it stays open. A cancel leaves collectionName empty and no
// collection open; so does a collection open in another Tallybook, after a box that says so
// and one key.
void PromptCollectionName(Kit& k);

}  // namespace tally

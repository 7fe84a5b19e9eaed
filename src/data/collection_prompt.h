#pragma once
#include "kit/kit.h"

namespace tally {

// Asks for the collection's name and opens it (created when absent) as file number 1; a cancel
// leaves collectionName empty and no collection open.
void PromptCollectionName(Kit& k);

}  // namespace tally

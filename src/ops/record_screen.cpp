// SPDX-License-Identifier: MIT
#include "ops/record_screen.h"

#include "kit/box.h"
#include "kit/console.h"
#include "storage/collection_file.h"

namespace tally {

// Takes the count before repainting and hands it back, so a caller such as DeleteRecords need not
// count again.
std::int64_t StartRecordScreen(Kit& k) {
    const std::int64_t count = RecordCount(k);
    ShowKeyHints(k);
    HideCursor(k);
    if (count == 0) ShowNoRecords(k);
    return count;
}

}  // namespace tally

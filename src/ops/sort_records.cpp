#include "ops/sort_records.h"

namespace tally {

void SortMenu(Program&) {}  // to come

}  // namespace tally

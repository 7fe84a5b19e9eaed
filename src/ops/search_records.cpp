#include "ops/search_records.h"

namespace tally {

void SearchMenu(Program&) {}  // to come

}  // namespace tally

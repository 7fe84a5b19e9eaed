#include "ops/enter_records.h"

namespace tally {

void EnterRecords(Program&) {}  // to come

}  // namespace tally

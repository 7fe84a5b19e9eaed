#include "ops/print_records.h"

namespace tally {

void PrintRecords(Program&) {}  // to come

}  // namespace tally

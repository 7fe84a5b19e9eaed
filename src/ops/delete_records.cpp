#include "ops/delete_records.h"

namespace tally {

void DeleteRecords(Program&) {}  // to come

}  // namespace tally

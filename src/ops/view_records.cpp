#include "ops/view_records.h"

namespace tally {

void ViewRecords(Program&, int, const std::string&) {}  // to come

}  // namespace tally

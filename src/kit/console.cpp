// SPDX-License-Identifier: MIT
#include "kit/console.h"

#include "machine/numbers_and_text.h"

namespace tally {

void PrintNumber(Kit& k, long long value, Ending ending) {
    // The added space keeps text printed next from touching the number.
    PrintText(k, IntegerText(value) + " ", ending);
}

void PrintNumber(Kit& k, float value, Ending ending) {
    PrintText(k, RealText(value) + " ", ending);
}

}  // namespace tally

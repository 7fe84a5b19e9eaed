/*
 * Prints whole and real numbers as text with one space after them, through PrintText.
 */
#include "ui/console.h"

#include "ui/numbers.h"

namespace tally {

void PrintNumber(Kit& k, long long value, Ending ending) {
    PrintText(k, IntegerText(value) + " ", ending);
}

void PrintNumber(Kit& k, float value, Ending ending) { PrintText(k, RealText(value) + " ", ending); }

}  // namespace tally

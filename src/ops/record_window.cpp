// SPDX-License-Identifier: MIT
#include "ops/record_window.h"

#include <cmath>

#include "kit/box.h"
#include "kit/console.h"
#include "machine/numbers_and_text.h"

namespace tally {

void ShowRecordForm(Program& p, const std::string& title) {
    DrawBox(p, 4, 2, 18, 55, 1);
    // Centres the title over the 40 columns that start at column 2. A half goes to the even
    // column, so titles of 15 and 17 characters (14.5 and 13.5) both start at column 14.
    const double titleColumn = (40 - static_cast<double>(title.size())) / 2 + 2;
    PrintAt(p, 5, static_cast<int>(RoundHalfEven(titleColumn)), title);
    PrintAt(p, 7, 4, "Record #", Ending::Stay);
    PrintNumber(p, static_cast<long long>(p.currentRecord), Ending::Stay);
    PrintText(p, RepeatChar(20, ' '), Ending::LineEnd);
    for (const FormField& f : kFormFields) PrintAt(p, f.row, 4, f.label + RepeatChar(20, ' '));
}

// The heading number comes from currentRecord but the values from workRecord, so the caller must
// keep the two in step. The form goes first because its blanks would wipe the values.
void ShowRecord(Program& p, const std::string& title) {
    ShowRecordForm(p, title);
    SetNormalColors(p);
    for (int field = 1; field <= kTextFieldCount; ++field) {
        const FormField& f = FormFieldOf(field);
        PrintAt(p, f.row, f.column, FieldText(p.workRecord, field));
    }
    // The sign of each number falls on its label's trailing space, the first digit in the value
    // column.
    Locate(p, 16, 15);
    PrintNumber(p, static_cast<int>(p.workRecord.inventoryNo), Ending::LineEnd);
    Locate(p, 17, 11);
    PrintNumber(p, p.workRecord.price, Ending::LineEnd);
}

bool InventoryValue(const std::string& text, std::int16_t& out) {
    return ToInt16(TextValue(text), out);
}

bool RecordNumberValue(const std::string& text, std::int64_t count, std::int64_t& out) {
    // Halves round to even: "2.5" names record 2, while "0.5" becomes 0 and is refused.
    const double rounded = RoundHalfEven(TextValue(Trim(text)));
    // Written as a negation so that a NaN fails too, and tested before the cast, which is
    // undefined for a double outside the integer's range.
    if (!(rounded >= 1 && rounded <= static_cast<double>(count))) return false;
    out = static_cast<std::int64_t>(rounded);
    return true;
}

// out is written only on success, so a refused text leaves the caller's price as it was.
bool PriceValue(const std::string& text, float& out) {
    const float value = static_cast<float>(TextValue(text));
    // TextValue's double holds far more than a float; what overflows it has no stored form.
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
}

void ShowRecordDone(Program& p, std::int64_t number, const std::string& what, bool afterBox) {
    const std::string digits = IntegerText(number);
    ShowKeyHints(p);
    // The prompt below ends at column 31, so even one character of digits puts the right border
    // beyond it.
    DrawBox(p, 5, 5, 9, 31 + static_cast<int>(digits.size()), 1);
    HideCursor(p);
    PrintAt(p, 6, 7, "Record #" + Trim(digits) + what);
    PrintAt(p, 8, 7, "Press any key to continue");
    if (afterBox) p.machine.WaitUntilShown();
    WaitKeyChar(p);
}

}  // namespace tally

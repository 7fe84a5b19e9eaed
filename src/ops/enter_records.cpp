// SPDX-License-Identifier: MIT
#include "ops/enter_records.h"

#include <array>

#include "kit/box.h"
#include "kit/console.h"
#include "kit/field_editor.h"
#include "machine/numbers_and_text.h"
#include "ops/record_window.h"
#include "storage/collection_file.h"

namespace tally {

namespace {
// A number text with no stored form cannot be written, so its field does not let the user go.
bool HasStoredForm(int field, const std::string& text) {
    std::int16_t inventory = 0;
    float price = 0;
    if (field == kInventoryField) return InventoryValue(text, inventory);
    if (field == kPriceField) return PriceValue(text, price);
    return true;
}
}  // namespace

// Appends after the last record and moves currentRecord on by one per write, so the count is taken
// only once. The typed texts stay outside workRecord until the last field is completed, so Esc
// drops the form being filled but leaves the records already written.
void EnterRecords(Program& p) {
    ShowKeyHints(p);
    p.currentRecord = RecordCount(p) + 1;
    std::array<std::string, kFieldCount> texts;
    for (;;) {
        ShowRecordForm(p, "Enter Records");
        int field = 1;
        bool written = false;
        while (!written) {
            const FormField& f = FormFieldOf(field);
            std::string& text = texts[static_cast<std::size_t>(field - 1)];
            text = Trim(EditField(p, text, f.row, f.column, f.width));
            SetNormalColors(p);
            // Trimming can shorten what was typed, so the rest of the field is blanked: 4
            // characters in a width of 20 get 16 spaces.
            PrintAt(p, f.row, f.column,
                    text + RepeatChar(f.width - static_cast<int>(text.size()), ' '));

            if (p.lastKey == keys::kEsc) {
                SetNormalColors(p);
                return;
            }
            // Refused text stays in the form and the same field opens again, whichever key ended
            // the edit; Esc is tested earlier, so it still leaves.
            if (!HasStoredForm(field, text)) continue;
            if (p.lastKey == keys::kDown) {
                if (field < kFieldCount) ++field;
            } else if (p.lastKey == keys::kUp) {
                if (field > 1) --field;
            } else if (p.lastKey.empty()) {
                if (field < kFieldCount) {
                    ++field;
                } else {
                    for (int i = 1; i <= kTextFieldCount; ++i) {
                        SetFieldText(p.workRecord, i, texts[static_cast<std::size_t>(i - 1)]);
                    }
                    // Both results can be ignored: the loop moves off a field only after
                    // HasStoredForm accepts its text, and the last one has just passed.
                    InventoryValue(texts[kInventoryField - 1], p.workRecord.inventoryNo);
                    PriceValue(texts[kPriceField - 1], p.workRecord.price);
                    PutRecord(p, kCollectionFile, p.currentRecord, p.workRecord);
                    ++p.currentRecord;
                    SetNormalColors(p);
                    texts = {};
                    written = true;
                }
            }
        }
    }
}

}  // namespace tally

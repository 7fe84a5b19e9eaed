// SPDX-License-Identifier: MIT
#include "ops/change_record.h"

#include "kit/box.h"
#include "kit/console.h"
#include "kit/field_editor.h"
#include "machine/numbers_and_text.h"
#include "ops/record_screen.h"
#include "ops/record_window.h"
#include "storage/collection_file.h"

namespace tally {

namespace {
// Taken afresh from workRecord each time a field is entered, so going back shows its latest
// value. A number's display form can be longer than its field; the editor offers it whole.
std::string InitialText(const CollectionRecord& record, int field) {
    if (field == kInventoryField) return Trim(IntegerText(record.inventoryNo));
    if (field == kPriceField) return Trim(RealText(record.price));
    return Trim(FieldText(record, field));
}

// Stores the edited text into its field; false when a number has no stored form.
bool StoreField(CollectionRecord& record, int field, const std::string& text) {
    if (field == kInventoryField) return InventoryValue(text, record.inventoryNo);
    if (field == kPriceField) return PriceValue(text, record.price);
    SetFieldText(record, field, text);
    return true;
}
}  // namespace

void ChangeRecord(Program& p) {
    std::string numberText;
    for (;;) {
        const std::int64_t count = StartRecordScreen(p);
        if (count == 0) return;
        DrawBox(p, 5, 3, 9, 38, 1);
        PrintAt(p, 6, 14, "Change Record");
        PrintAt(p, 8, 5, "Number of Record to Change: ");
        for (;;) {
            numberText = EditField(p, numberText, 8, 33, 5);
            SetNormalColors(p);
            if (!p.lastKey.empty()) return;
            if (RecordNumberValue(numberText, count, p.currentRecord)) break;
        }

        GetRecord(p, kCollectionFile, p.currentRecord, p.workRecord);
        ShowRecord(p, "Change Record");
        int field = 1;
        // A number text with no stored form is offered again as typed.
        bool refused = false;
        std::string refusedText;
        for (;;) {
            const FormField& f = FormFieldOf(field);
            const std::string initial = refused ? refusedText : InitialText(p.workRecord, field);
            if (field == kInventoryField || field == kPriceField) {
                // The shown value's sign stands one column left of the field; the edit carries its
                // own, so that cell goes back to the label's space rather than doubling a minus.
                SetNormalColors(p);
                PrintAt(p, f.row, f.column - 1, " ", Ending::Stay);
            }
            const std::string text = EditField(p, initial, f.row, f.column, f.width);
            // A number whose text is still the one shown keeps its stored bytes: its display form
            // need not read back as the same value (a price that is not a number shows "NaN").
            const bool unchanged = (field == kInventoryField || field == kPriceField) &&
                                   text == InitialText(p.workRecord, field);
            const bool stored = unchanged || StoreField(p.workRecord, field, text);
            SetNormalColors(p);
            PrintAt(p, f.row, f.column,
                    text + RepeatChar(f.width - static_cast<int>(text.size()), ' '));

            if (p.lastKey == keys::kEsc) return;  // the file keeps the old record
            refused = !stored;
            if (refused) {
                refusedText = text;
                continue;
            }
            if (p.lastKey == keys::kDown) {
                if (field < kFieldCount) ++field;
            } else if (p.lastKey == keys::kUp) {
                if (field > 1) --field;
            } else if (p.lastKey.empty()) {
                if (field == kFieldCount) break;
                ++field;
            }
        }
        PutRecord(p, kCollectionFile, p.currentRecord, p.workRecord);

        ShowRecordDone(p, p.currentRecord, " Changed ");
    }
}

}  // namespace tally

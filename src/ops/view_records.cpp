#include "ops/view_records.h"

#include <cmath>
#include <cstdio>

#include "data/collection_file.h"
#include "ops/record_window.h"
#include "ui/box.h"
#include "ui/console.h"
#include "ui/numbers.h"

namespace tally {

namespace {

// The search text as every record is compared with it: T as typed (already upper-cased), its
// length n, and T without its outer spaces for the number keys.
struct SearchKey {
    int field;
    const std::string& text;
    std::string trimmed;
};

// Upper-cases one character of a key, a to z only, so that no key needs a copy of its own.
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A text key is the stored field with its padding, upper-cased; a number key is its display
// form without spaces. A key shorter than n is whole, so it cannot equal a text of length n.
bool Matches(const CollectionRecord& record, const SearchKey& key) {
    const std::size_t n = key.text.size();
    if (key.field == 0) return true;
    if (key.field <= kTextFieldCount) {
        const std::string& stored = FieldText(record, key.field);
        if (stored.size() < n) return false;
        for (std::size_t i = 0; i < n; ++i) {
            if (Upper(stored[i]) != key.text[i]) return false;
        }
        return true;
    }
    // Upper-cased like the text, so that a price shown as "NaN" or "Inf" is found however its
    // letters are typed; digits, signs and the "E" of an exponent are upper case already.
    const std::string number = UpperCase(Trim(
        key.field == kInventoryField ? IntegerText(record.inventoryNo) : RealText(record.price)));
    return number.compare(0, n, key.trimmed) == 0;
}

SearchKey MakeKey(int searchField, const std::string& searchText) {
    return {searchField, searchText, Trim(searchText)};
}

// The total box has 11 cells between the "$" and its border. A total whose display form is
// longer is written in exponent form with as many significant digits as fit there, so that it
// keeps its magnitude and the border stays whole.
constexpr std::size_t kTotalCells = 11;

std::string FittedTotal(float total) {
    if (!std::isfinite(total)) return RealText(total) + " ";
    const std::string sign = std::signbit(total) ? "-" : " ";
    for (int digits = 7; digits >= 1; --digits) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.*E", digits - 1,
                      std::fabs(static_cast<double>(total)));
        std::string text = buffer;
        const std::size_t e = text.find('E');
        std::string mantissa = text.substr(0, e);
        if (mantissa.find('.') != std::string::npos) {
            while (mantissa.back() == '0') mantissa.pop_back();
            if (mantissa.back() == '.') mantissa.pop_back();
        }
        text = sign + mantissa + text.substr(e) + " ";
        if (text.size() <= kTotalCells) return text;
    }
    return RealText(total) + " ";  // not reached: one digit always fits
}

void ShowTotal(Program& p) {
    if (RealText(p.totalPrice).size() + 1 <= kTotalCells) {
        PrintNumber(p, p.totalPrice, Ending::LineEnd);
    } else {
        PrintText(p, FittedTotal(p.totalPrice), Ending::LineEnd);
    }
}

}  // namespace

void ViewRecords(Program& p, int searchField, const std::string& searchText) {
    const std::int64_t count = RecordCount(p);
    p.currentRecord = 1;
    ShowKeyHints(p);
    SetNormalColors(p);
    HideCursor(p);
    if (count == 0) {
        ShowNoRecords(p);
        return;
    }
    PrintAt(p, 23, 3, "<- Last,-> Next,<Home>=Start,<End>=End");
    const std::string text = UpperCase(searchText);
    const SearchKey key = MakeKey(searchField, text);
    FindMatches(p, searchField, text);
    DrawBox(p, 5, 60, 9, 74, 1);
    PrintAt(p, 6, 62, "Total Price");
    PrintAt(p, 8, 62, "$", Ending::Stay);
    ShowTotal(p);

    auto read = [&] { GetRecord(p, kCollectionFile, p.currentRecord, p.workRecord); };
    auto show = [&] { ShowRecord(p, "View Records"); };
    // The scans include the record they start on and re-read every record they pass.
    auto forwardScan = [&] {
        while (p.currentRecord <= count) {
            read();
            if (Matches(p.workRecord, key)) {
                show();
                return;
            }
            ++p.currentRecord;
        }
    };
    auto backwardScan = [&] {
        while (p.currentRecord >= 1) {
            read();
            if (Matches(p.workRecord, key)) {
                show();
                return;
            }
            --p.currentRecord;
        }
    };

    p.currentRecord = 1;
    read();
    if (searchField == 0) {
        show();
    } else {
        forwardScan();
    }

    for (;;) {
        std::string pressed;
        while (pressed.empty()) pressed = PollKey(p);
        if (pressed == keys::kEsc) return;
        if (pressed == keys::kHome || pressed == keys::kEnd) {
            const std::int64_t target = pressed == keys::kHome ? p.firstMatch : p.lastMatch;
            // After a search that matched nothing there is no record to jump to.
            if (target < 1) continue;
            p.currentRecord = target;
            read();
            show();
        } else if (pressed == keys::kLeft) {
            if (p.currentRecord > 1) {
                --p.currentRecord;
                read();
            }
            if (searchField == 0) {
                show();
            } else {
                backwardScan();
            }
        } else if (pressed == keys::kRight) {
            if (p.currentRecord < count) {
                ++p.currentRecord;
                read();
            }
            if (searchField == 0) {
                show();
            } else {
                forwardScan();
            }
        }
    }
}

void FindMatches(Program& p, int searchField, const std::string& searchText) {
    const std::int64_t count = RecordCount(p);
    p.currentRecord = 1;
    p.firstMatch = 0;
    p.lastMatch = 0;
    p.totalPrice = 0;
    const SearchKey key = MakeKey(searchField, searchText);
    if (searchField == 0) {
        p.firstMatch = 1;
        p.lastMatch = count;
        TotalPrice(p);
        return;
    }
    for (p.currentRecord = 1; p.currentRecord <= count; ++p.currentRecord) {
        GetRecord(p, kCollectionFile, p.currentRecord, p.workRecord);
        if (Matches(p.workRecord, key)) {
            if (p.firstMatch == 0) p.firstMatch = p.currentRecord;
            p.totalPrice += p.workRecord.price;
            p.lastMatch = p.currentRecord;
        }
    }
}

void TotalPrice(Program& p) {
    p.totalPrice = 0;
    const std::int64_t count = RecordCount(p);
    p.currentRecord = 1;
    if (count < 1) return;
    // The read past the last record adds the zeros it fills in and ends the loop. What it finds of
    // a partial record there is not a price: it adds 0 all the same.
    do {
        GetRecord(p, kCollectionFile, p.currentRecord, p.workRecord);
        p.totalPrice += p.machine.files.AtEnd(kCollectionFile) ? 0.0f : p.workRecord.price;
        ++p.currentRecord;
    } while (!p.machine.files.AtEnd(kCollectionFile));
}

}  // namespace tally

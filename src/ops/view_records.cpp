#include "ops/view_records.h"

#include <cmath>
#include <cstdio>

#include "data/collection_file.h"
#include "kit/box.h"
#include "kit/console.h"
#include "machine/numbers_and_text.h"
#include "ops/record_window.h"
#include "ops/search_records.h"

namespace tally {

namespace {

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

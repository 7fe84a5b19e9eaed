// SPDX-License-Identifier: MIT
#include "ops/view_records.h"

#include <cmath>
#include <cstdio>

#include "kit/box.h"
#include "kit/console.h"
#include "machine/numbers_and_text.h"
#include "ops/record_window.h"
#include "ops/search_records.h"
#include "search/search_key.h"
#include "storage/collection_file.h"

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

void ShowTotal(Program& p, float total) {
    if (RealText(total).size() + 1 <= kTotalCells) {
        PrintNumber(p, total, Ending::LineEnd);
    } else {
        PrintText(p, FittedTotal(total), Ending::LineEnd);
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
    const SearchKey key = MakeKey(searchField, searchText);
    const MatchRange matches = FindMatches(p, searchField, searchText);
    DrawBox(p, 5, 60, 9, 74, 1);
    PrintAt(p, 6, 62, "Total Price");
    PrintAt(p, 8, 62, "$", Ending::Stay);
    ShowTotal(p, matches.totalPrice);

    auto read = [&] { GetRecord(p, kCollectionFile, p.currentRecord, p.workRecord); };
    auto show = [&] { ShowRecord(p, "View Records"); };
    // From the current record one way (+1 or -1) to the first match, which is shown; a scan that
    // finds none stops past the last record it may read (count + 1 or 0) and shows nothing.
    // The record it starts on is included, and every record passed is read afresh.
    auto scan = [&](int step) {
        const std::int64_t end = step > 0 ? count : 1;
        const std::int64_t from = p.currentRecord;
        p.currentRecord =
            ScanRecords(p, kCollectionFile, from, end, step,
                        [&](std::int64_t, const std::uint8_t* r) { return Matches(r, key); });
        if (p.currentRecord != end + step) {
            read();
            show();
        } else if (step > 0 ? from <= end : from >= end) {
            // Like a record-by-record scan, it leaves the last record it read in workRecord.
            GetRecord(p, kCollectionFile, end, p.workRecord);
        }
    };

    p.currentRecord = 1;
    read();
    if (searchField == 0) {
        show();
    } else {
        scan(1);
    }

    for (;;) {
        std::string pressed;
        while (pressed.empty()) pressed = PollKey(p);
        if (pressed == keys::kEsc) return;
        if (pressed == keys::kHome || pressed == keys::kEnd) {
            const std::int64_t target = pressed == keys::kHome ? matches.first : matches.last;
            // After a search that matched nothing there is no record to jump to.
            if (target < 1) continue;
            p.currentRecord = target;
            read();
            show();
        } else if (pressed == keys::kLeft || pressed == keys::kRight) {
            const int step = pressed == keys::kRight ? 1 : -1;
            // At either end the step stays on the record it is on.
            if (step > 0 ? p.currentRecord < count : p.currentRecord > 1) p.currentRecord += step;
            if (searchField == 0) {
                read();
                show();
            } else {
                scan(step);
            }
        }
    }
}

float TotalPrice(Program& p) {
    const std::int64_t count = RecordCount(p);
    p.currentRecord = 1;
    if (count < 1) return 0;
    // The prices in record order, each partial sum in single precision, read in place.
    float total = 0;
    ScanRecords(p, kCollectionFile, 1, count, 1, [&](std::int64_t, const std::uint8_t* r) {
        total += StoredPrice(r);
        return false;
    });
    // Then the read past the last record, which fills in zeros and sets AtEnd; what it finds of
    // a partial record there is not a price, so it adds nothing.
    GetRecord(p, kCollectionFile, count + 1, p.workRecord);
    p.LeaveCounterPast(count + 1);
    return total;
}

}  // namespace tally

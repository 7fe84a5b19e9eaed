#include "ops/print_records.h"

#include <array>
#include <cstdint>
#include <string>

#include "data/collection_file.h"
#include "data/collection_prompt.h"
#include "kit/box.h"
#include "kit/console.h"
#include "machine/numbers_and_text.h"

namespace tally {

namespace {

constexpr int kRightColumn = 42;
constexpr int kRecordsPerColumn = 6;
constexpr int kLinesAfterSheet = 7;

// The labels of block lines 3 to 10, 18 characters each, so that with its field at
// full width it fills 38.
constexpr std::array<const char*, kTextFieldCount> kFieldLabels = {
    "SoftWare Name   : ", "SoftWare Company: ", "Type of SoftWare: ", "Year Made       : ",
    "Number of Disks : ", "Type of Disks   : ", "Type of Video   : ", "Type of Sound   : ",
};

// Line 1 to 13 of one record's part of a block.
void PrintBlockPart(Printer& printer, int line, std::int64_t recordNo, const CollectionRecord& r) {
    if (line == 1) {
        printer.PrinterText("   Record #", Ending::Stay);
        printer.PrinterNumber(static_cast<long long>(recordNo), Ending::Stay);
    } else if (line == 2 || line == 13) {
        printer.PrinterText(RepeatChar(38, '-'), Ending::Stay);
    } else if (line <= 10) {
        const int field = line - 2;
        printer.PrinterText(kFieldLabels[static_cast<std::size_t>(field - 1)] + FieldText(r, field),
                            Ending::Stay);
    } else if (line == 11) {
        printer.PrinterText("Inventory       #", Ending::Stay);
        printer.PrinterNumber(static_cast<int>(r.inventoryNo), Ending::Stay);
    } else {
        printer.PrinterText("Price           $", Ending::Stay);
        printer.PrinterNumber(r.price, Ending::Stay);
    }
}

// Fourteen lines: the left record from column 1 and, when there is one, the right record
// from column 42.
void PrintBlock(Printer& printer, std::int64_t leftNo, const CollectionRecord& left,
                std::int64_t rightNo, const CollectionRecord* right) {
    for (int line = 1; line <= 13; ++line) {
        PrintBlockPart(printer, line, leftNo, left);
        if (right) {
            printer.PrinterTab(kRightColumn);
            PrintBlockPart(printer, line, rightNo, *right);
        }
        printer.PrinterText("", Ending::LineEnd);
    }
    // The last line is empty on both sides, so there is nothing to tab to.
    printer.PrinterText("", Ending::LineEnd);
}

}  // namespace

void PrintRecords(Program& p) {
    // The listing only reads: it needs no lock, and another Tallybook may be writing meanwhile.
    PromptCollectionName(p, false);
    if (p.collectionName.empty()) return;

    ShowKeyHints(p);
    HideCursor(p);
    if (RecordCount(p) == 0) {
        ShowNoRecords(p);
        return;
    }

    DrawBox(p, 6, 30, 16, 50, 1);
    HideCursor(p);
    PrintAt(p, 7, 33, "Printer Message");
    PrintLines(p, 9, 32,
               {"Make sure printer", "is turned on and", "there is paper", "loaded. Press ESC",
                "to abort. Any", "other key to", "continue."});
    if (WaitKeyChar(p) == keys::kEsc) return;

    ShowKeyHints(p);
    DrawBox(p, 6, 30, 12, 50, 1);
    PrintAt(p, 7, 33, "Printer Message");
    PrintAt(p, 9, 32, "Please Wait");
    PrintAt(p, 11, 32, "Files Printing...");

    PrintListing(p);
    p.machine.Sleep(1);
}

void PrintListing(Program& p) {
    // Sheets of six block rows: record i on the left beside record i + 6 on the right, so a
    // sheet holds twelve records; after the sixth row the next sheet begins twelve on.
    Printer& printer = p.machine.printer;
    const std::int64_t n = RecordCount(p);
    for (p.currentRecord = 1; p.currentRecord <= n; ++p.currentRecord) {
        const std::int64_t i = p.currentRecord;
        if (i + kRecordsPerColumn <= n) {
            GetRecord(p, kCollectionFile, i + kRecordsPerColumn, p.swapRecord);
            GetRecord(p, kCollectionFile, i, p.workRecord);
            PrintBlock(printer, i, p.workRecord, i + kRecordsPerColumn, &p.swapRecord);
        } else {
            GetRecord(p, kCollectionFile, i, p.workRecord);
            PrintBlock(printer, i, p.workRecord, 0, nullptr);
        }
        if (i % kRecordsPerColumn == 0) {
            for (int line = 0; line < kLinesAfterSheet; ++line)
                printer.PrinterText("", Ending::LineEnd);
            p.currentRecord += kRecordsPerColumn;
        }
    }
    // Ends the job, so that a spooler prints it now rather than at the next listing.
    printer.Finish();
}

}  // namespace tally

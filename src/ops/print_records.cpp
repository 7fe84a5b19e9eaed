// SPDX-License-Identifier: MIT
#include "ops/print_records.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "kit/box.h"
#include "kit/console.h"
#include "kit/progress.h"
#include "machine/numbers_and_text.h"
#include "machine/service_error.h"
#include "machine/visible_text.h"
#include "ops/collection_prompt.h"
#include "storage/collection_file.h"
#include "storage/collection_reader.h"
#include "storage/companion_files.h"

namespace tally {

namespace {

constexpr int kRightColumn = 42;
constexpr int kRecordsPerColumn = 6;
constexpr int kRecordsPerSheet = 2 * kRecordsPerColumn;
// The seven empty lines after a sheet.
constexpr std::string_view kLinesAfter = "\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
static_assert(kTextWidths[0] == 20 && kTextWidths[3] == 4 && kTextWidths[4] == 3 &&
              kTextWidths[5] == 4);
constexpr std::string_view kRule = "--------------------------------------";
static_assert(kRule.size() == 38);

// The labels of block lines 3 to 10, 18 characters each, so that with its field at
// full width it fills 38.
constexpr std::array<std::string_view, kTextFieldCount> kFieldLabels = {
    "SoftWare Name   : ", "SoftWare Company: ", "Type of SoftWare: ", "Year Made       : ",
    "Number of Disks : ", "Type of Disks   : ", "Type of Video   : ", "Type of Sound   : ",
};

// One block, put together before it goes to the printer: fourteen lines of at most 79
// characters, each ended by CR LF.
class Block {
  public:
    void Add(std::string_view text) {
        std::memcpy(text_.data() + size_, text.data(), text.size());
        size_ += text.size();
    }
    // A piece whose length is known here, copied without a call.
    template <std::size_t N>
    void AddFixed(const char* text) {
        std::memcpy(text_.data() + size_, text, N);
        size_ += N;
    }
    // The integer's display form and the space after it, as PrinterNumber prints it.
    void AddNumber(long long value) {
        size_ += IntegerTextTo(value, text_.data() + size_);
        text_[size_++] = ' ';
    }
    // The real's display form and the space after it, as PrinterNumber prints it.
    void AddReal(float value) {
        size_ += RealTextTo(value, text_.data() + size_);
        text_[size_++] = ' ';
    }
    // Spaces up to the column (from 1) of the line, as PrinterTab sends them.
    void TabTo(int column) {
        const std::size_t to = lineStart_ + static_cast<std::size_t>(column - 1);
        std::memset(text_.data() + size_, ' ', to - size_);
        size_ = to;
    }
    void EndLine() {
        AddFixed<2>("\r\n");
        lineStart_ = size_;
    }
    std::string_view text() const { return {text_.data(), size_}; }

  private:
    // Room for fourteen lines, and for the display form's room at the end of the last one.
    std::array<char, 14 * 81 + kRealTextRoom> text_;
    std::size_t size_ = 0;
    std::size_t lineStart_ = 0;
};

// The record's text fields as the printer prints them: a code it would take as a command (below
// 32, or 127) goes as a space, as PrinterText sends it. Most records have none and are used as
// they are; the others are copied to `clean`.
const std::uint8_t* Printable(const std::uint8_t* r, RecordBytes& clean) {
    const auto* text = reinterpret_cast<const char*>(r);
    if (!HasControlCode({text, static_cast<std::size_t>(kInventoryOffset)})) return r;
    std::memcpy(clean.data(), r, kRecordLength);
    BlankControlCodes(reinterpret_cast<char*>(clean.data()), kInventoryOffset);
    return clean.data();
}

// Line 1 to 13 of one record's part of a block, from the record's stored bytes.
void AddBlockPart(Block& out, int line, std::int64_t recordNo, const std::uint8_t* r) {
    const auto* text = reinterpret_cast<const char*>(r);
    if (line == 1) {
        out.AddFixed<11>("   Record #");
        out.AddNumber(static_cast<long long>(recordNo));
    } else if (line == 2 || line == 13) {
        out.AddFixed<kRule.size()>(kRule.data());
    } else if (line <= 10) {
        const int field = line - 2;
        out.AddFixed<18>(kFieldLabels[static_cast<std::size_t>(field - 1)].data());
        text += kTextOffsets[field - 1];
        switch (kTextWidths[field - 1]) {
            case 20:
                out.AddFixed<20>(text);
                break;
            case 4:
                out.AddFixed<4>(text);
                break;
            default:
                out.AddFixed<3>(text);
                break;
        }
    } else if (line == 11) {
        out.AddFixed<17>("Inventory       #");
        out.AddNumber(StoredInventory(r));
    } else {
        out.AddFixed<17>("Price           $");
        out.AddReal(StoredPrice(r));
    }
}

// Fourteen lines: the left record from column 1 and, when there is one, the right record
// from column 42 (no left part is longer than 38 characters, so the tab never ends a line).
// They go to the printer together.
void PrintBlock(Printer& printer, std::int64_t leftNo, const std::uint8_t* left,
                std::int64_t rightNo, const std::uint8_t* right) {
    RecordBytes cleanLeft, cleanRight;
    left = Printable(left, cleanLeft);
    if (right) right = Printable(right, cleanRight);
    Block out;
    for (int line = 1; line <= 13; ++line) {
        AddBlockPart(out, line, leftNo, left);
        if (right) {
            out.TabTo(kRightColumn);
            AddBlockPart(out, line, rightNo, right);
        }
        out.EndLine();
    }
    // The last line is empty on both sides, so there is nothing to tab to.
    out.EndLine();
    printer.PrinterLines(out.text());
}

// The printer message box again, now saying that the destination took nothing; only Esc
// clears it.
void ShowPrinterFault(Program& p) {
    ShowKeyHints(p);
    DrawBox(p, 6, 30, 12, 50, 1);
    HideCursor(p);
    PrintAt(p, 7, 33, "Printer Message");
    PrintAt(p, 9, 32, "Printer Fault");
    PrintAt(p, 10, 32, "Nothing printed.");
    PrintAt(p, 11, 32, "Press ESC.");
    while (WaitKeyChar(p) != keys::kEsc) {
    }
}

// What the printer is to the collection when it is set to the collection itself or a file kept
// beside it (its backup, its lock, a save's new version), which the listing would be appended
// to as if to a device.
std::optional<std::string> PrinterIsACompanion(Program& p) {
    const std::string destination = p.machine.printer.Destination();
    if (destination.empty() || destination[0] == '|') return std::nullopt;
    return CompanionRole(destination, p.collectionName);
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
    if (PrinterIsACompanion(p)) {
        ShowPrinterFault(p);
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

    try {
        PrintListing(p);
    } catch (const OperationCancelled&) {
        p.machine.printer.Cancel();
        ShowCancelled(p, "Printing Cancelled", "The listing was stopped.");
        return;
    } catch (const PrintCancelled&) {
        return;  // Esc while the printer waited: the job is closed, the menu comes back
    } catch (const PrinterStalled&) {
        ShowPrinterFault(p);
        return;
    }
    p.machine.Sleep(1);
}

void PrintListing(Program& p) {
    // Sheets of six block rows: record i on the left beside record i + 6 on the right, so a
    // sheet holds twelve records; after the sixth row the next sheet begins twelve on. A sheet's
    // records are read together, in file order.
    Printer& printer = p.machine.printer;
    if (const std::optional<std::string> role = PrinterIsACompanion(p)) {
        throw ServiceError("Printer fault (" + VisibleText(printer.Destination()) +
                           "): the printer is set to " + *role + "; nothing printed");
    }
    const std::int64_t n = RecordCount(p);
    std::array<RecordBytes, kRecordsPerSheet> sheet;
    const std::uint8_t* left = nullptr;
    const std::uint8_t* right = nullptr;
    p.currentRecord = 0;
    Progress progress(p, "Printing Records", static_cast<std::uint64_t>(n));
    for (std::int64_t start = 1; start <= n; start += kRecordsPerSheet) {
        progress.Update(static_cast<std::uint64_t>(start - 1));
        const std::int64_t count = std::min<std::int64_t>(kRecordsPerSheet, n - start + 1);
        p.machine.files.GetRecords(kCollectionFile, start, count, sheet[0].data());
        for (int row = 0; row < kRecordsPerColumn && start + row <= n; ++row) {
            const std::int64_t i = start + row;
            p.currentRecord = i;
            left = sheet[static_cast<std::size_t>(row)].data();
            if (i + kRecordsPerColumn <= n) {
                right = sheet[static_cast<std::size_t>(row + kRecordsPerColumn)].data();
                PrintBlock(printer, i, left, i + kRecordsPerColumn, right);
            } else {
                PrintBlock(printer, i, left, 0, nullptr);
            }
            if (i % kRecordsPerColumn == 0) {
                printer.PrinterLines(kLinesAfter);
                p.currentRecord += kRecordsPerColumn;
            }
        }
        // The buffers end as a record-by-record listing leaves them: workRecord the last record
        // printed on the left, swapRecord the last on the right.
        if (start + kRecordsPerSheet > n) {
            DecodeRecord(*reinterpret_cast<const RecordBytes*>(left), p.workRecord);
        }
        if (right && start + kRecordsPerSheet + kRecordsPerColumn > n) {
            DecodeRecord(*reinterpret_cast<const RecordBytes*>(right), p.swapRecord);
        }
        right = nullptr;
    }
    ++p.currentRecord;
    // Ends the job, so that a spooler prints it now rather than at the next listing.
    printer.Finish();
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "kit/progress.h"

#include <algorithm>
#include <utility>

#include "kit/box.h"
#include "kit/console.h"
#include "machine/numbers_and_text.h"

namespace tally {

namespace {

// Draws a boxed progress bar while a long job runs and turns Esc into an exception. Update holds
// everything back until the clock passes nextCheck_, then hands the count to Draw, which repaints
// only when the whole percentage changes, and reads the keys last. ShowCancelled reuses the same
// box position for the closing notice.
constexpr int kTop = 9, kLeft = 25, kBottom = 14, kRight = 55;
constexpr int kBarColumn = 28;
constexpr int kBarWidth = 20;
constexpr char kFull = '\xDB';
constexpr char kEmpty = '\xB0';

// The text centred on the box's inner columns.
int CentredColumn(const std::string& text) {
    // The box has 29 inner columns: a 17-character text gets a margin of 6 and starts at column
    // 32. Text wider than that starts at column 26 and is not cut.
    const int inner = kRight - kLeft - 1;
    return kLeft + 1 + std::max(0, (inner - static_cast<int>(text.size())) / 2);
}

}  // namespace

Progress::Progress(Kit& kit, std::string title, std::uint64_t total)
    : kit_(kit),
      title_(std::move(title)),
      total_(total),
      nextCheck_(kit.machine.clock.Seconds() + kShowAfterSeconds) {}

void Progress::Update(std::uint64_t done) {
    const double now = kit_.machine.clock.Seconds();
    if (now < nextCheck_) return;
    nextCheck_ = now + kCheckEverySeconds;
    Draw(done);
    // Presents the box as it reads the keys.
    if (kit_.machine.DiscardTypedKeys()) throw OperationCancelled{};
}

void Progress::Draw(std::uint64_t done) {
    // A count beyond the total is held at 100 percent, which keeps the empty part of the bar from
    // going negative.
    const std::uint64_t part = std::min(done, total_);
    // A job with nothing to do counts as complete, which also avoids dividing by zero.
    const int percent = total_ == 0 ? 100 : static_cast<int>(part * 100 / total_);
    if (shown_ && percent == drawnPercent_) return;
    SetNormalColors(kit_);
    if (!shown_) {
        DrawBox(kit_, kTop, kLeft, kBottom, kRight, 1);
        HideCursor(kit_);
        PrintAt(kit_, kTop + 1, CentredColumn(title_), title_);
        const std::string hint = "Press ESC to stop";
        PrintAt(kit_, kTop + 4, CentredColumn(hint), hint);
        shown_ = true;
    }
    // Rounded down: 37 percent fills 7 of the 20 cells, and the bar is full only at 100.
    const int filled = percent * kBarWidth / 100;
    const std::string figure = IntegerText(percent).substr(1) + "%";
    // The figure is padded to four characters, so "7%" and "100%" end in the same column.
    PrintAt(kit_, kTop + 3, kBarColumn,
            RepeatChar(filled, kFull) + RepeatChar(kBarWidth - filled, kEmpty) + " " +
                RepeatChar(4 - static_cast<int>(figure.size()), ' ') + figure,
            Ending::Stay);
    drawnPercent_ = percent;
}

void ShowCancelled(Kit& kit, const std::string& title, const std::string& note) {
    SetNormalColors(kit);
    DrawBox(kit, kTop, kLeft, kBottom, kRight, 1);
    HideCursor(kit);
    PrintAt(kit, kTop + 1, CentredColumn(title), title);
    PrintAt(kit, kTop + 3, CentredColumn(note), note);
    const std::string hint = "Press any key to continue";
    PrintAt(kit, kTop + 4, CentredColumn(hint), hint);
    WaitKeyChar(kit);
}

}  // namespace tally

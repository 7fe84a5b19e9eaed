// SPDX-License-Identifier: MIT
#include "kit/progress.h"

#include <algorithm>
#include <utility>

#include "kit/box.h"
#include "kit/console.h"
#include "machine/numbers_and_text.h"

namespace tally {

namespace {

// Shows a box for a long operation and lets Esc stop it. Begin, Update and Keeping record where
// the work stands; the last two also go through Look, which goes by the clock to decide whether to
// redraw and read the keyboard. An Esc found there throws OperationCancelled until keeping_ is
// set, and after that is only remembered for Finish to report. Draw compares the new figures with
// those last drawn and returns early when nothing moved.
constexpr int kTop = 9, kLeft = 25, kBottom = 14, kRight = 55;
// Work in named parts shows the part on a row of its own, under the title, in a taller box.
constexpr int kStageRow = kTop + 3;
constexpr int kInner = kRight - kLeft - 1;
constexpr int kBarColumn = 28;
constexpr int kBarWidth = 20;
constexpr char kFull = '\xDB';
constexpr char kEmpty = '\xB0';

// The text centred on the box's inner columns.
int CentredColumn(const std::string& text) {
    // A 15-character title starts at column 26 + (29 - 15) / 2 = 33; text wider than the 29 inner
    // columns starts at 26.
    return kLeft + 1 + std::max(0, (kInner - static_cast<int>(text.size())) / 2);
}

// A whole inner row with the text centred on it, so that a shorter text leaves nothing of a
// longer one.
void PrintCentredRow(Kit& kit, int row, const std::string& text) {
    const int left = CentredColumn(text) - kLeft - 1;
    const int right = std::max(0, kInner - left - static_cast<int>(text.size()));
    PrintAt(kit, row, kLeft + 1, RepeatChar(left, ' ') + text + RepeatChar(right, ' '),
            Ending::Stay);
}

std::string PercentText(int percent) {
    return IntegerText(percent).substr(1) + "%";
}

}  // namespace

Progress::Progress(Kit& kit, std::string title, std::uint64_t total)
    : Progress(kit, std::move(title), std::vector<Stage>{{"", 1}}) {
    total_ = total;
}

Progress::Progress(Kit& kit, std::string title, std::vector<Stage> stages)
    : kit_(kit),
      title_(std::move(title)),
      stages_(std::move(stages)),
      nextCheck_(kit.machine.clock.Seconds() + kShowAfterSeconds) {
    for (const Stage& stage : stages_) {
        weightAll_ += stage.weight;
        if (!stage.name.empty()) named_ = true;
    }
}

void Progress::Begin(std::size_t stage, std::uint64_t total) {
    // Moves forward only: naming the current or an earlier stage adds no weight, and skipped
    // stages count in full.
    for (; stage_ < stage && stage_ < stages_.size(); ++stage_)
        weightBefore_ += stages_[stage_].weight;
    total_ = total;
    done_ = 0;
}

void Progress::Update(std::uint64_t done) {
    done_ = done;
    Look(false);
}

void Progress::Keeping() {
    // Until this moment Esc stops the work; an Esc typed since the last look counts.
    Look(true);
    // Set only after the first look, since Look throws on Esc only while this is false; the second
    // look then puts up the new wording at once.
    keeping_ = true;
    Look(true);
}

bool Progress::Finish() {
    if (!shown_) return false;
    if (kit_.machine.DiscardTypedKeys()) lateEsc_ = true;
    return lateEsc_;
}

void Progress::Look(bool force) {
    const double now = kit_.machine.clock.Seconds();
    // force skips the 0.1-second spacing but not the first half second: a box not yet shown still
    // waits for nextCheck_.
    if (now < nextCheck_ && !(force && shown_)) return;
    nextCheck_ = now + kCheckEverySeconds;
    Draw();
    // Presents the box as it reads the keys.
    if (!kit_.machine.DiscardTypedKeys()) return;
    if (!keeping_) throw OperationCancelled{};
    lateEsc_ = true;
}

int Progress::Percent() const {
    if (weightAll_ == 0) return 100;
    // In whole numbers, so that one part alone shows done * 100 / total exactly.
    const std::uint64_t weight = stage_ < stages_.size() ? stages_[stage_].weight : 0;
    const std::uint64_t total = std::max<std::uint64_t>(total_, 1);
    // A total of 0 counts as a finished part, 1 of 1.
    const std::uint64_t part = total_ == 0 ? 1 : std::min(done_, total_);
    // With weights 1 and 3 and the second part at 50 of 100, this is (100 + 150) * 100 / 400 = 62.
    const std::uint64_t share =
        (weightBefore_ * total + weight * part) * 100 / (weightAll_ * total);
    return static_cast<int>(std::min<std::uint64_t>(share, 100));
}

std::string Progress::StageLine() const {
    if (keeping_) return "Saving";
    if (stage_ >= stages_.size() || stages_[stage_].name.empty()) return "";
    const int percent =
        total_ == 0 ? 100 : static_cast<int>(std::min(done_, total_) * 100 / total_);
    return stages_[stage_].name + " " + PercentText(percent);
}

void Progress::Draw() {
    const int percent = Percent();
    const std::string line = StageLine();
    // Keeping turns the line into "Saving" even when no part has a name, so the switch of wording
    // below still gets past this test.
    if (shown_ && percent == drawnPercent_ && line == drawnLine_) return;
    const int below = named_ ? 1 : 0;
    SetNormalColors(kit_);
    if (!shown_) {
        DrawBox(kit_, kTop, kLeft, kBottom + below, kRight, 1);
        HideCursor(kit_);
        PrintAt(kit_, kTop + 1, CentredColumn(title_), title_);
    }
    if (!shown_ || keeping_ != drawnKeeping_) {
        PrintCentredRow(kit_, kTop + 4 + below,
                        keeping_ ? "The change is being kept" : "Press ESC to stop");
    }
    if (named_ && (!shown_ || line != drawnLine_)) PrintCentredRow(kit_, kStageRow, line);
    // Rounds down: 62 percent fills 12 of the 20 cells, and the last cell fills only at 100.
    const int filled = percent * kBarWidth / 100;
    const std::string figure = PercentText(percent);
    PrintAt(kit_, kTop + 3 + below, kBarColumn,
            RepeatChar(filled, kFull) + RepeatChar(kBarWidth - filled, kEmpty) + " " +
                RepeatChar(4 - static_cast<int>(figure.size()), ' ') + figure,
            Ending::Stay);
    shown_ = true;
    drawnPercent_ = percent;
    drawnLine_ = line;
    drawnKeeping_ = keeping_;
}

void ShowCancelled(Kit& kit, const std::string& title, const std::string& note) {
    SetNormalColors(kit);
    DrawBox(kit, kTop, kLeft, kBottom, kRight, 1);
    HideCursor(kit);
    PrintAt(kit, kTop + 1, CentredColumn(title), title);
    // The note takes row 12 and the hint row 13, where a box without named parts has its bar and
    // Esc line.
    PrintAt(kit, kTop + 3, CentredColumn(note), note);
    const std::string hint = "Press any key to continue";
    PrintAt(kit, kTop + 4, CentredColumn(hint), hint);
    WaitKeyChar(kit);
}

}  // namespace tally

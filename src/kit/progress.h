// SPDX-License-Identifier: MIT
#pragma once
// A long operation shows that it is working and how far it has got, and Esc stops it. Nothing is
// drawn and no key is read until the operation has lasted half a second, so a short one leaves
// the screen and the keys typed ahead exactly as they were.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/kit.h"

namespace tally {

// Thrown by Progress::Update when Esc stopped the operation. The caller undoes nothing it has
// not yet done: an operation stops before its result is put in place.
struct OperationCancelled {};

class Progress {
  public:
    // How long an operation runs before its box appears, and how often the box and the keyboard
    // are looked at after that.
    static constexpr double kShowAfterSeconds = 0.5;
    static constexpr double kCheckEverySeconds = 0.1;

    // One part of work done in parts: its name on the box's second row, beside the share of it
    // done, and its weight in the bar (about the time it takes, beside the other parts).
    struct Stage {
        std::string name;
        std::uint64_t weight;
    };

    // `title` names the work in the box ("Sorting Records"); `total` is the whole of it, in any
    // unit the caller counts. The box names no part.
    Progress(Kit& kit, std::string title, std::uint64_t total);
    // Work in named parts, the first begun with nothing to count yet (Begin gives its total).
    // The box is a row taller, the part's name and the share of it done under the title.
    Progress(Kit& kit, std::string title, std::vector<Stage> stages);

    // Part `stage` (from 0, in order) begins; `total` is its whole. The parts before it count
    // as done.
    void Begin(std::size_t stage, std::uint64_t total);

    // Where the work stands in the current part, from 0 to its total. Costs a clock read; once
    // the box is shown it is drawn again as the figures move, and the keys typed since are
    // taken: Esc throws OperationCancelled, any other key is dropped.
    void Update(std::uint64_t done);

    // The result is being put in place and can no longer be stopped: an Esc typed until now
    // still throws, and from now on the box says that the change is being kept, in place of
    // offering Esc, and the keys typed are dropped, Esc with them.
    void Keeping();

    // The work is done. Once the box has shown, takes the keys typed since it last looked;
    // whether an Esc came too late to stop the work (while it was being kept, or now).
    bool Finish();

    bool shown() const { return shown_; }

  private:
    void Look(bool force);
    void Draw();
    std::string StageLine() const;
    int Percent() const;

    Kit& kit_;
    std::string title_;
    std::vector<Stage> stages_;
    std::uint64_t weightBefore_ = 0;  // of the parts before the current one
    std::uint64_t weightAll_ = 0;
    std::size_t stage_ = 0;
    std::uint64_t total_ = 0;
    std::uint64_t done_ = 0;
    double nextCheck_;
    int drawnPercent_ = -1;
    std::string drawnLine_;
    bool drawnKeeping_ = false;
    bool named_ = false;  // the parts have names, shown on a row of their own
    bool shown_ = false;
    bool keeping_ = false;
    bool lateEsc_ = false;
};

// The box after Esc stopped an operation: its title and the note (that nothing changed), until
// one keystroke.
void ShowCancelled(Kit& kit, const std::string& title, const std::string& note);

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// A long operation shows that it is working and how far it has got, and Esc stops it. Nothing is
// drawn and no key is read until the operation has lasted half a second, so a short one leaves
// the screen and the keys typed ahead exactly as they were.
#include <cstdint>
#include <string>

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

    // `title` names the work in the box ("Sorting Records"); `total` is the whole of it, in any
    // unit the caller counts.
    Progress(Kit& kit, std::string title, std::uint64_t total);

    // Where the work stands, from 0 to total. Costs a clock read; once the box is shown it is
    // drawn again as the figure moves, and the keys typed since are taken: Esc throws
    // OperationCancelled, any other key is dropped.
    void Update(std::uint64_t done);

    bool shown() const { return shown_; }

  private:
    void Draw(std::uint64_t done);

    Kit& kit_;
    std::string title_;
    std::uint64_t total_;
    double nextCheck_;
    int drawnPercent_ = -1;
    bool shown_ = false;
};

// The box after Esc stopped an operation: its title and the note (that nothing changed), until
// one keystroke.
void ShowCancelled(Kit& kit, const std::string& title, const std::string& note);

}  // namespace tally

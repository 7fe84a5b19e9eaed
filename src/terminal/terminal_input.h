// SPDX-License-Identifier: MIT
#pragma once
// What the terminal sends, read from standard input and decoded into keys, pastes and mouse
// reports: the Esc wait, the moment's gap that tells a lone Esc from Alt, and the suspend key
// (Ctrl-Z) read as input rather than left to the terminal.
#include <chrono>
#include <cstddef>
#include <optional>

#include "machine/input_decoder.h"
#include "machine/terminal.h"

namespace tally {

class CaughtSignals;

class TerminalInput {
  public:
    using Clock = std::chrono::steady_clock;

    // The decoder with the terminal's own key sequences, and the Esc wait ESCDELAY asks for.
    void SetUp();
    // Takes Ctrl-Z from the terminal, unless stopping was turned off before the program.
    void TakeOverSuspendKey(const CaughtSignals& signals);

    std::optional<InputEvent> Next() { return decoder_.Next(); }
    // Whether something is held that only time can settle.
    bool Held() const { return decoder_.Incomplete(); }
    // For held input: settles what has waited long enough and returns nothing (the events are
    // then in Next), or the time by which it must be looked at again.
    std::optional<Clock::time_point> Settle(Clock::time_point now);

    enum class Read { Bytes, SuspendKey, Again, Gone };
    // Reads what the terminal has sent (poll said it is there) into the decoder. SuspendKey:
    // it held Ctrl-Z, taken out; Gone: end of input or an error, the terminal went away.
    Read ReadFromTerminal();
    // Forgets everything held, as after the terminal was lent out.
    void Clear() { decoder_.Clear(); }

  private:
    bool DropSuspendKeys(char* bytes, std::size_t& size) const;

    InputDecoder decoder_;
    std::chrono::milliseconds escapeWait_{};
    Clock::time_point lastByte_{};
    bool shortPauseTold_ = false;  // the decoder knows of the moment's gap after lastByte_
    // The terminal's suspend character, or -1 where the terminal keeps it.
    int suspendByte_ = -1;
};

}  // namespace tally

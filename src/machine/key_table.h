// SPDX-License-Identifier: MIT
#pragma once
// Every key the program knows, written once: its key string (a character, or NUL and a PC scan
// code), the sequences terminals send for it whatever their terminfo says, the terminfo
// capability that names its sequence, and what it becomes with a modifier held. The input
// decoder's sequences, the terminal's terminfo look-ups (the modified keys' too) and the set of key
// strings the decoder may produce are all built from this table (HACKING.md: "Add a key").
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tally {

// Modifier keys as flags, as xterm numbers them (its modifier parameter minus one).
inline constexpr unsigned kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

struct KeyRow {
    const char* name;
    bool extended;      // NUL and a scan code, or one character
    std::uint8_t code;  // the scan code or the character
    // Sequences that terminals send for the key without the help of terminfo.
    const char* sequences[4];
    const char* terminfo;  // the capability holding the terminal's own sequence, or nullptr
    // The scan code the key gives with Shift, Ctrl or Alt held, where the program acts on that;
    // 0: the key so modified is ignored, never taken for the plain key.
    std::uint8_t withShift;
    std::uint8_t withCtrl;
    std::uint8_t withAlt;
    // The capabilities of the key so modified, looked up where the row binds that modifier:
    // the shifted key's own (kLFT, kri), and the stem of ncurses' extended names, to which a
    // modifier's number is added as xterm numbers it (kLFT3 with Alt, kLFT5 with Ctrl).
    const char* terminfoShift = nullptr;
    const char* terminfoStem = nullptr;

    std::string Key() const;
};

// A terminfo capability the terminal's entry may have, and the key string its sequence is.
struct TerminfoKey {
    std::string capability;
    std::string key;
};

// Every capability looked up for the keys, all from the rows: for each modifier a row binds,
// the capability of the key so modified, then each row's own capability in the table's order
// (so that the plain keys win, and Backspace's kbs over all).
std::vector<TerminfoKey> TerminfoKeys();

// The rows, Backspace last: terminfo's kbs wins over any other key with the same byte (a
// terminal whose Left is also ^H).
std::span<const KeyRow> KeyTable();

// Whether the program knows this scan code: a row's own or one of its modified forms.
bool IsKnownScan(std::uint8_t scan);

// What a key pressed with these modifiers comes to the program as; nothing where that
// combination is not bound. Characters are never bound with a modifier.
std::optional<std::string> WithModifiers(std::string_view key, unsigned modifiers);

}  // namespace tally

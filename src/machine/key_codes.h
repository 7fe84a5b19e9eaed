// SPDX-License-Identifier: MIT
#pragma once
// The names of the keys the procedures compare against: the PC scan codes of the extended keys
// and the key strings they make (NUL, then the scan code), with the one-character keys beside
// them. What terminals send for each, and which of them the program knows, is the key table
// (machine/key_table.h).
#include <cstdint>
#include <string>

namespace tally {

// clang-format off
enum Scan : std::uint8_t {
    kScanF1 = 59, kScanF2, kScanF3, kScanF4, kScanF5, kScanF6, kScanF7, kScanF8, kScanF9,
    kScanF10,
    kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77,
    kScanEnd = 79, kScanDown = 80, kScanPgDn = 81, kScanIns = 82, kScanDel = 83,
    kScanF11 = 133, kScanF12 = 134,
};
// clang-format on

// The key string of an extended key.
inline std::string ExtendedKey(std::uint8_t scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}

// Key strings of the keys the program acts on.
namespace keys {
inline const std::string kBackspace(1, '\x08');
inline const std::string kEnter(1, '\r');
inline const std::string kEsc(1, '\x1b');
inline const std::string kF1 = ExtendedKey(kScanF1);
inline const std::string kHome = ExtendedKey(kScanHome);
inline const std::string kUp = ExtendedKey(kScanUp);
inline const std::string kLeft = ExtendedKey(kScanLeft);
inline const std::string kRight = ExtendedKey(kScanRight);
inline const std::string kEnd = ExtendedKey(kScanEnd);
inline const std::string kDown = ExtendedKey(kScanDown);
inline const std::string kDel = ExtendedKey(kScanDel);
}  // namespace keys

}  // namespace tally

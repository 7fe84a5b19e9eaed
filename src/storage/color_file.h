// SPDX-License-Identifier: MIT
#pragma once
// The colour scheme's file, "tally24.cfg": one 8-byte record of four little-endian 16-bit
// colour numbers (normal fg, normal bg, highlight fg, highlight bg).
#include <array>
#include <cstdint>

#include "machine/screen.h"
#include "storage/storage.h"

namespace tally {

inline constexpr const char* kColorFileName = "tally24.cfg";
inline constexpr int kColorRecordLength = 8;

std::array<std::uint8_t, kColorRecordLength> EncodeColors(const ColorScheme& colors);
ColorScheme DecodeColors(const std::array<std::uint8_t, kColorRecordLength>& bytes);

// Writes the scheme as record 1 of the colour file (opened as file number 2 for the write, then
// closed); a file that cannot be written is a failing service.
void PutColors(Storage& s, const ColorScheme& colors);

// The scheme in the colour file, which is created with the default scheme when absent or empty.
// A file that cannot be read gives the default scheme.
ColorScheme LoadColors(Storage& s);

}  // namespace tally

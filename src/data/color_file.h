#pragma once
// The colour scheme's file, "tally24.cfg": one 8-byte record of four little-endian 16-bit
// colour numbers (normal fg, normal bg, highlight fg, highlight bg).
#include <array>
#include <cstdint>

#include "kit/kit.h"

namespace tally {

inline constexpr const char* kColorFileName = "tally24.cfg";
inline constexpr int kColorRecordLength = 8;

std::array<std::uint8_t, kColorRecordLength> EncodeColors(const ColorScheme& colors);
ColorScheme DecodeColors(const std::array<std::uint8_t, kColorRecordLength>& bytes);

// Writes the scheme as record 1 of the open colour file (file number 2).
void PutColors(Kit& k);

// Fills the scheme from the colour file, creating it with the default scheme when empty.
void LoadColors(Kit& k);

}  // namespace tally

/*
 * Converts the four colour numbers to and from their 8-byte record and loads them into the
 * program's state. Loading opens the file, writes a default record if it has none, reads record 1
 * back and closes the file again. Writing on its own needs the file to be open already.
 */
#include "data/color_file.h"

#include "data/collection_file.h"

namespace tally {

std::array<std::uint8_t, kColorRecordLength> EncodeColors(const ColorScheme& c) {
    std::array<std::uint8_t, kColorRecordLength> bytes{};
    const std::int16_t values[4] = {c.normalFg, c.normalBg, c.highlightFg, c.highlightBg};
    for (int i = 0; i < 4; ++i) {
        // Going through unsigned keeps the shift free of sign bits: -2 becomes 0xFFFE, stored as
        // FE FF.
        auto v = static_cast<std::uint16_t>(values[i]);
        bytes[static_cast<std::size_t>(2 * i)] = static_cast<std::uint8_t>(v & 0xFF);
        bytes[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::uint8_t>(v >> 8);
    }
    return bytes;
}

ColorScheme DecodeColors(const std::array<std::uint8_t, kColorRecordLength>& bytes) {
    auto value = [&](int i) {
        // The cast back to 16 bits restores the sign: FE FF gives 65534, which becomes -2.
        return static_cast<std::int16_t>(bytes[static_cast<std::size_t>(2 * i)] |
                                         (bytes[static_cast<std::size_t>(2 * i + 1)] << 8));
    };
    return ColorScheme{value(0), value(1), value(2), value(3)};
}

void PutColors(Kit& k) {
    auto bytes = EncodeColors(k.colors);
    k.machine.files.PutRecord(kColorFile, 1, bytes.data());
}

void LoadColors(Kit& k) {
    k.machine.files.OpenRandom(kColorFileName, kColorFile, kColorRecordLength);
    // An empty file gets its record before the read below, so both cases go on through the same
    // GetRecord.
    if (k.machine.files.FileLength(kColorFile) == 0) {
        k.colors = ColorScheme{7, 0, 0, 7};
        PutColors(k);
    }
    std::array<std::uint8_t, kColorRecordLength> bytes{};
    k.machine.files.GetRecord(kColorFile, 1, bytes.data());
    k.colors = DecodeColors(bytes);
    k.machine.files.CloseFile(kColorFile);
}

}  // namespace tally

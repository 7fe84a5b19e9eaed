// SPDX-License-Identifier: MIT
#include "machine/key_table.h"

#include "machine/key_codes.h"

namespace tally {

namespace {

// On the PC, Shift leaves the cursor and editing keys as they are; Ctrl and Alt make other
// codes, which no procedure acts on, so those are left unbound.
// clang-format off
constexpr KeyRow kRows[] = {
    {"F1", true, kScanF1, {"\x1bOP", "\x1b[11~", "\x1b[[A"}, "kf1", 0, 0, 0},
    {"F2", true, kScanF2, {"\x1bOQ", "\x1b[12~", "\x1b[[B"}, "kf2", 0, 0, 0},
    {"F3", true, kScanF3, {"\x1bOR", "\x1b[13~", "\x1b[[C"}, "kf3", 0, 0, 0},
    {"F4", true, kScanF4, {"\x1bOS", "\x1b[14~", "\x1b[[D"}, "kf4", 0, 0, 0},
    {"F5", true, kScanF5, {"\x1b[15~", "\x1b[[E"}, "kf5", 0, 0, 0},
    {"F6", true, kScanF6, {"\x1b[17~"}, "kf6", 0, 0, 0},
    {"F7", true, kScanF7, {"\x1b[18~"}, "kf7", 0, 0, 0},
    {"F8", true, kScanF8, {"\x1b[19~"}, "kf8", 0, 0, 0},
    {"F9", true, kScanF9, {"\x1b[20~"}, "kf9", 0, 0, 0},
    {"F10", true, kScanF10, {"\x1b[21~"}, "kf10", 0, 0, 0},
    {"F11", true, kScanF11, {"\x1b[23~"}, "kf11", 0, 0, 0},
    {"F12", true, kScanF12, {"\x1b[24~"}, "kf12", 0, 0, 0},
    {"Home", true, kScanHome, {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"}, "khome", kScanHome, 0, 0, "kHOM", "kHOM"},
    {"Up", true, kScanUp, {"\x1b[A", "\x1bOA"}, "kcuu1", kScanUp, 0, 0, "kri", "kUP"},
    {"PgUp", true, kScanPgUp, {"\x1b[5~"}, "kpp", kScanPgUp, 0, 0, "kPRV", "kPRV"},
    {"Left", true, kScanLeft, {"\x1b[D", "\x1bOD"}, "kcub1", kScanLeft, 0, 0, "kLFT", "kLFT"},
    {"Right", true, kScanRight, {"\x1b[C", "\x1bOC"}, "kcuf1", kScanRight, 0, 0, "kRIT", "kRIT"},
    {"End", true, kScanEnd, {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~"}, "kend", kScanEnd, 0, 0, "kEND", "kEND"},
    {"Down", true, kScanDown, {"\x1b[B", "\x1bOB"}, "kcud1", kScanDown, 0, 0, "kind", "kDN"},
    {"PgDn", true, kScanPgDn, {"\x1b[6~"}, "knp", kScanPgDn, 0, 0, "kNXT", "kNXT"},
    // st sends its keypad's Ins and Del as the editing functions they stand for.
    {"Ins", true, kScanIns, {"\x1b[2~", "\x1b[4h"}, "kich1", kScanIns, 0, 0, "kIC", "kIC"},
    {"Del", true, kScanDel, {"\x1b[3~", "\x1b[P"}, "kdch1", kScanDel, 0, 0, "kDC", "kDC"},
    // The keypad in application mode, should a terminal be left in it: its keys say nothing of
    // NumLock, and the digits are what it is most often asked for.
    {"Keypad Enter", false, '\r', {"\x1bOM"}, "kent", 0, 0, 0},
    {"Keypad *", false, '*', {"\x1bOj"}, nullptr, 0, 0, 0},
    {"Keypad +", false, '+', {"\x1bOk"}, nullptr, 0, 0, 0},
    {"Keypad ,", false, ',', {"\x1bOl"}, nullptr, 0, 0, 0},
    {"Keypad -", false, '-', {"\x1bOm"}, nullptr, 0, 0, 0},
    {"Keypad .", false, '.', {"\x1bOn"}, nullptr, 0, 0, 0},
    {"Keypad /", false, '/', {"\x1bOo"}, nullptr, 0, 0, 0},
    {"Keypad =", false, '=', {"\x1bOX"}, nullptr, 0, 0, 0},
    {"Keypad 0", false, '0', {"\x1bOp"}, nullptr, 0, 0, 0},
    {"Keypad 1", false, '1', {"\x1bOq"}, nullptr, 0, 0, 0},
    {"Keypad 2", false, '2', {"\x1bOr"}, nullptr, 0, 0, 0},
    {"Keypad 3", false, '3', {"\x1bOs"}, nullptr, 0, 0, 0},
    {"Keypad 4", false, '4', {"\x1bOt"}, nullptr, 0, 0, 0},
    {"Keypad 5", false, '5', {"\x1bOu"}, nullptr, 0, 0, 0},
    {"Keypad 6", false, '6', {"\x1bOv"}, nullptr, 0, 0, 0},
    {"Keypad 7", false, '7', {"\x1bOw"}, nullptr, 0, 0, 0},
    {"Keypad 8", false, '8', {"\x1bOx"}, nullptr, 0, 0, 0},
    {"Keypad 9", false, '9', {"\x1bOy"}, nullptr, 0, 0, 0},
    {"Backspace", false, '\x08', {}, "kbs", 0, 0, 0},
};
// clang-format on

}  // namespace

// Builds the string from the row's two fields. The Up row gives NUL and 72, two bytes, while the
// Keypad Enter row gives the single byte 13. WithModifiers tells the two kinds apart by exactly
// this shape, length two with a leading NUL.
std::string KeyRow::Key() const {
    return extended ? ExtendedKey(code) : std::string(1, static_cast<char>(code));
}

// The span views a constexpr array of static storage, so it stays valid for the whole run and the
// rows come in the order written above.
std::span<const KeyRow> KeyTable() {
    return kRows;
}

bool IsKnownScan(std::uint8_t scan) {
    // 0 stands for "not bound" in the modifier columns. Without this test it would match the F1
    // row's withShift and count as a known scan code.
    if (scan == 0) return false;
    for (const KeyRow& row : kRows) {
        // Character rows keep a character in the same field, so `extended` has to be checked
        // first. Keypad Enter's 13 would otherwise pass for a scan code.
        if (row.extended && row.code == scan) return true;
        if (row.withShift == scan || row.withCtrl == scan || row.withAlt == scan) return true;
    }
    return false;
}

// Goes over the rows twice, because the order of the result carries meaning: modified keys are
// collected first and the rows' own capabilities after them. For Left that means kLFT comes
// somewhere before kcub1, both naming NUL and 75.
std::vector<TerminfoKey> TerminfoKeys() {
    std::vector<TerminfoKey> keys;
    for (const KeyRow& row : kRows) {
        if (!row.extended) continue;
        const auto modified = [&](std::uint8_t with, const char* capability) {
            // An unbound modifier must add nothing, as an entry made from 0 would name the key
            // string NUL NUL.
            if (with != 0 && capability != nullptr) keys.push_back({capability, ExtendedKey(with)});
        };
        // Shift has a capability name of its own and needs no stem, so it is handled before the
        // rows without a stem are passed over.
        modified(row.withShift, row.terminfoShift);
        if (row.terminfoStem == nullptr) continue;
        // The digit is the modifier's flag plus one: kAlt is 2 and gives 3, kCtrl is 4 and gives
        // 5. The temporary string lives until the call returns, and the entry holds its own copy
        // by then.
        modified(row.withAlt, (std::string(row.terminfoStem) + "3").c_str());
        modified(row.withCtrl, (std::string(row.terminfoStem) + "5").c_str());
    }
    // This pass takes the character rows too, so kent and kbs get in. Rows with a null capability,
    // such as the keypad digits, add nothing.
    for (const KeyRow& row : kRows) {
        if (row.terminfo != nullptr) keys.push_back({row.terminfo, row.Key()});
    }
    return keys;
}

// Without modifiers the key comes back as it is, whether or not the table has it. Otherwise the
// row is found by scan code and its column for that modifier gives the answer: Up with kShift is
// Up again, Up with kCtrl is nothing.
std::optional<std::string> WithModifiers(std::string_view key, unsigned modifiers) {
    if (modifiers == 0) return std::string(key);
    const bool extended = key.size() == 2 && key[0] == '\0';
    if (!extended) return std::nullopt;
    // Compared as an unsigned byte, because F11 and F12 (133 and 134) would be negative in a
    // signed char and match no row.
    const auto scan = static_cast<std::uint8_t>(key[1]);
    for (const KeyRow& row : kRows) {
        if (!row.extended || row.code != scan) continue;
        // The flags are compared whole, not bit by bit. Shift and Ctrl together make 5, which
        // equals none of the three, so combinations and kMeta end up unbound.
        const std::uint8_t with = modifiers == kShift  ? row.withShift
                                  : modifiers == kCtrl ? row.withCtrl
                                  : modifiers == kAlt  ? row.withAlt
                                                       : 0;
        if (with == 0) return std::nullopt;
        return ExtendedKey(with);
    }
    return std::nullopt;
}

}  // namespace tally

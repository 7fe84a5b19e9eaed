// SPDX-License-Identifier: MIT
#include "machine/input_decoder.h"

#include <algorithm>
#include <utility>

#include "machine/cp437.h"
#include "machine/key_codes.h"
#include "machine/key_table.h"

namespace tally {

namespace {

constexpr unsigned char kEscByte = 0x1b;
// Real sequences are far shorter; anything longer is junk and is skipped, not held.
constexpr std::size_t kMaxSequence = 32;
constexpr std::size_t kMaxBinding = 16;
constexpr std::string_view kPasteEnd = "\x1b[201~";

bool IsParameter(unsigned char c) {
    return c >= 0x30 && c <= 0x3f;
}
bool IsIntermediate(unsigned char c) {
    return c >= 0x20 && c <= 0x2f;
}
bool IsFinal(unsigned char c) {
    return c >= 0x40 && c <= 0x7e;
}
bool AllDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

enum class Shape { Partial, Complete, NotSequence, Broken };

// Where an ESC-led byte string stands by the grammar of CSI (ESC [) and SS3 (ESC O) sequences;
// the Linux console's ESC [ [ letter, the X10 mouse ESC [ M b x y and rxvt's shifted keys
// (ESC [ 3 $, which ends on what is otherwise an intermediate byte) are CSI special cases.
Shape Classify(const std::string& s) {
    if (s.size() < 2) return Shape::Partial;
    const auto intro = static_cast<unsigned char>(s[1]);
    if (intro != '[' && intro != 'O') return Shape::NotSequence;
    if (s.size() == 2) return Shape::Partial;
    if (intro == '[' && s[2] == '[') {
        if (s.size() == 3) return Shape::Partial;
        return IsFinal(static_cast<unsigned char>(s[3])) ? Shape::Complete : Shape::Broken;
    }
    for (std::size_t i = 2; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (IsFinal(c)) return i + 1 == s.size() ? Shape::Complete : Shape::Broken;
        if (IsParameter(c)) continue;
        if (intro == '[' && c == '$' && AllDigits(std::string_view(s).substr(2, i - 2))) {
            return i + 1 == s.size() ? Shape::Complete : Shape::Broken;
        }
        if (intro == '[' && IsIntermediate(c)) continue;
        return Shape::Broken;
    }
    return Shape::Partial;
}

bool IsX10Start(const std::string& s) {
    return s.size() >= 3 && s[1] == '[' && s[2] == 'M';
}

// A decimal field of a mouse report, saturated so that junk cannot overflow it.
std::optional<int> ParseNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = std::min(value * 10 + (c - '0'), 1 << 20);
    }
    return value;
}

int Utf8Length(unsigned char lead) {
    // C0, C1 and F5 to FF never start a well-formed character.
    return lead >= 0xc2 && lead <= 0xdf   ? 2
           : lead >= 0xe0 && lead <= 0xef ? 3
           : lead >= 0xf0 && lead <= 0xf4 ? 4
                                          : 0;
}

// The code page 437 character of a whole UTF-8 sequence that can be typed or pasted as text.
std::optional<std::uint8_t> Utf8ToText(const std::string& utf8) {
    const auto lead = static_cast<unsigned char>(utf8[0]);
    char32_t ch = utf8.size() == 2 ? lead & 0x1f : utf8.size() == 3 ? lead & 0x0f : lead & 0x07;
    for (std::size_t i = 1; i < utf8.size(); ++i) {
        ch = (ch << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3f);
    }
    const char32_t smallest = utf8.size() == 2 ? 0x80 : utf8.size() == 3 ? 0x800 : 0x10000;
    if (ch < smallest || ch > 0x10ffff || (ch >= 0xd800 && ch <= 0xdfff)) return std::nullopt;
    std::optional<std::uint8_t> code = UnicodeToCp437(ch);
    // Glyphs that sit on control codes (the arrows, the musical note) would arrive as Esc,
    // Enter or Backspace: they cannot be typed as characters.
    if (!code || *code < 0x20 || *code == 0x7f) return std::nullopt;
    return code;
}

}  // namespace

bool InputDecoder::IsDecodedKey(std::string_view key) {
    if (key.size() == 1) {
        const auto c = static_cast<unsigned char>(key[0]);
        return c != 0 && c != '\n' && c != 0x7f;
    }
    return key.size() == 2 && key[0] == '\0' && IsKnownScan(static_cast<unsigned char>(key[1]));
}

InputDecoder::InputDecoder(const std::vector<KeyBinding>& extra) {
    for (const KeyRow& row : KeyTable()) {
        for (const char* bytes : row.sequences) {
            if (bytes != nullptr) Bind(bytes, row.Key());
        }
    }
    for (const KeyBinding& b : extra) Bind(b.bytes, b.key);
}

void InputDecoder::Bind(const std::string& bytes, const std::string& key) {
    if (!IsDecodedKey(key) || bytes.empty() || bytes.size() > kMaxBinding) return;
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first == kEscByte) {
        // A lone ESC is the Esc key by timing, never by the table; ESC [ and ESC O alone would
        // shadow every sequence, the X10 mouse report owns ESC [ M, and ESC ESC is Alt.
        if (bytes.size() < 2 || IsX10Start(bytes)) return;
        if (bytes.size() == 2 && (bytes[1] == '[' || bytes[1] == 'O')) return;
        if (static_cast<unsigned char>(bytes[1]) == kEscByte) return;
    } else if (bytes.size() != 1 || first == 0 || (first >= 0x20 && first != 0x7f)) {
        return;
    }
    sequences_[bytes] = key;
}

void InputDecoder::Feed(std::string_view bytes) {
    for (char c : bytes) FeedByte(static_cast<unsigned char>(c));
}

bool InputDecoder::Incomplete() const {
    if (pasting_) return !pasteText_.empty() || pasteUtf8Missing_ > 0 || pasteEndAt_ == 1;
    return !held_.empty() || utf8Missing_ > 0 || skipping_;
}

std::optional<InputEvent> InputDecoder::Next() {
    if (events_.empty()) return std::nullopt;
    InputEvent event = std::move(events_.front());
    events_.pop_front();
    return event;
}

void InputDecoder::Clear() {
    held_.clear();
    escAlone_ = false;
    matchedLength_ = 0;
    altPrefix_ = false;
    pendingModifiers_ = 0;
    utf8_.clear();
    utf8Missing_ = 0;
    skipping_ = false;
    heldButtons_ = 0;
    pasting_ = false;
    pasteText_.clear();
    pasteEndAt_ = 0;
    pasteUtf8_.clear();
    pasteUtf8Missing_ = 0;
    pasteAfterCr_ = false;
    events_.clear();
}

void InputDecoder::Emit(const std::string& key, unsigned modifiers) {
    modifiers |= pendingModifiers_;
    pendingModifiers_ = 0;
    std::optional<std::string> bound = WithModifiers(key, modifiers);
    if (bound && IsDecodedKey(*bound)) events_.push_back(InputEvent::Key(std::move(*bound)));
}

void InputDecoder::FeedByte(unsigned char byte) {
    if (pasting_) {
        PasteByte(byte);
        return;
    }
    if (skipping_) {
        if (IsParameter(byte) || IsIntermediate(byte)) return;
        skipping_ = false;
        if (IsFinal(byte)) return;
    }
    if (!held_.empty()) {
        Escape(byte);
    } else {
        Ground(byte);
    }
}

void InputDecoder::Ground(unsigned char byte) {
    if (utf8Missing_ > 0) {
        if ((byte & 0xc0) == 0x80) {
            utf8_ += static_cast<char>(byte);
            if (--utf8Missing_ == 0) FinishUtf8();
            return;
        }
        // A character cut short is dropped, with its Alt; the byte that cut it counts alone.
        utf8_.clear();
        utf8Missing_ = 0;
        pendingModifiers_ = 0;
    }
    if (byte == kEscByte) {
        pendingModifiers_ = 0;
        held_.assign(1, static_cast<char>(byte));
        matchedLength_ = 0;
        return;
    }
    if (byte < 0x20 || byte == 0x7f) {
        auto it = sequences_.find(std::string(1, static_cast<char>(byte)));
        if (it != sequences_.end()) {
            Emit(it->second);
        } else if (byte == 0x7f || byte == 0x08) {
            Emit(keys::kBackspace);
        } else if (byte == '\r' || byte == '\n') {
            Emit(keys::kEnter);
        } else if (byte != 0) {
            Emit(std::string(1, static_cast<char>(byte)));
        } else {
            // NUL alone would read as the first half of an extended key: dropped.
            pendingModifiers_ = 0;
        }
        return;
    }
    if (byte < 0x80) {
        Emit(std::string(1, static_cast<char>(byte)));
        return;
    }
    const int length = Utf8Length(byte);
    if (length == 0) {
        pendingModifiers_ = 0;
        return;
    }
    utf8_.assign(1, static_cast<char>(byte));
    utf8Missing_ = length - 1;
}

void InputDecoder::FinishUtf8() {
    std::optional<std::uint8_t> code = Utf8ToText(utf8_);
    utf8_.clear();
    if (code) {
        Emit(std::string(1, static_cast<char>(*code)));
    } else {
        pendingModifiers_ = 0;
    }
}

void InputDecoder::ShortPause() {
    if (held_.size() == 1) escAlone_ = true;
}

void InputDecoder::Escape(unsigned char byte) {
    const bool escAlone = escAlone_;
    escAlone_ = false;
    held_ += static_cast<char>(byte);
    if (IsX10Start(held_)) {
        // The three bytes after ESC [ M are raw data, whatever they look like.
        if (held_.size() == 6) {
            altPrefix_ = false;
            DecodeX10Mouse(held_);
            held_.clear();
        }
        return;
    }

    auto it = sequences_.lower_bound(held_);
    const bool exact = it != sequences_.end() && it->first == held_;
    if (exact) {
        matchedLength_ = held_.size();
        matchedKey_ = it->second;
        ++it;
    }
    const bool longer = it != sequences_.end() && it->first.starts_with(held_);
    if (longer) return;
    if (matchedLength_ > 0) {
        SettleMatch();
        return;
    }

    if (held_.size() == 2 && byte != '[' && byte != 'O') {
        held_.clear();
        if (escAlone) {
            // Not at once: the ESC was a key of its own, and this byte starts afresh.
            if (altPrefix_) Emit(keys::kEsc);
            altPrefix_ = false;
            Emit(keys::kEsc);
            FeedByte(byte);
            return;
        }
        if (byte == kEscByte) {
            // Either Esc twice or Alt and a sequence: the next bytes tell. Of three ESCs, the
            // first stands alone.
            if (altPrefix_) Emit(keys::kEsc);
            altPrefix_ = true;
            held_.assign(1, static_cast<char>(byte));
            return;
        }
        // ESC and a key at once: that key with Alt.
        if (altPrefix_) Emit(keys::kEsc);
        altPrefix_ = false;
        pendingModifiers_ = kAlt;
        Ground(byte);
        return;
    }

    switch (Classify(held_)) {
        case Shape::Partial:
            if (held_.size() >= kMaxSequence) {
                held_.clear();
                altPrefix_ = false;
                skipping_ = true;
            }
            return;
        case Shape::Complete: {
            std::string sequence = std::move(held_);
            held_.clear();
            FinishSequence(sequence);
            return;
        }
        case Shape::NotSequence:
        case Shape::Broken:
            // Cut off (or ESC and an introducer, that is Alt-[ or Alt-O): dropped.
            held_.clear();
            altPrefix_ = false;
            FeedByte(byte);
            return;
    }
}

void InputDecoder::SettleMatch() {
    // The longest table entry seen is the key; what followed it starts afresh.
    std::string rest = held_.substr(matchedLength_);
    std::string key = std::move(matchedKey_);
    held_.clear();
    matchedLength_ = 0;
    const unsigned modifiers = altPrefix_ ? kAlt : 0;
    altPrefix_ = false;
    Emit(key, modifiers);
    Feed(rest);
}

void InputDecoder::Timeout() {
    if (pasting_) {
        pasteUtf8_.clear();
        pasteUtf8Missing_ = 0;
        FlushPaste();
        if (pasteEndAt_ == 1) {
            // ESC alone, then nothing: the paste's end is not coming, and this is the Esc key.
            pasteEndAt_ = 0;
            pasting_ = false;
            Emit(keys::kEsc);
        }
        return;
    }
    escAlone_ = false;
    while (!held_.empty()) {
        if (matchedLength_ > 0) {
            SettleMatch();
            continue;
        }
        const bool lone = held_.size() == 1;
        held_.clear();
        if (lone) {
            if (altPrefix_) Emit(keys::kEsc);
            Emit(keys::kEsc);
        }
        altPrefix_ = false;
    }
    // A character or an overlong sequence left half-done is just as cut off.
    skipping_ = false;
    utf8_.clear();
    utf8Missing_ = 0;
    pendingModifiers_ = 0;
}

void InputDecoder::EmitSequenceKey(const std::string& plain, unsigned modifiers) {
    auto it = sequences_.find(plain);
    if (it != sequences_.end()) Emit(it->second, modifiers);
}

void InputDecoder::FinishSequence(const std::string& sequence) {
    unsigned modifiers = altPrefix_ ? kAlt : 0;
    altPrefix_ = false;
    const char intro = sequence[1];
    const char final = sequence.back();
    if (intro == '[' && sequence.size() > 3 && sequence[2] == '<') {
        if (final == 'M' || final == 'm') DecodeSgrMouse(sequence);
        return;
    }
    if (intro == '[' && sequence[2] == '[') return;
    const std::string params = sequence.substr(2, sequence.size() - 3);
    const std::string csi = "\x1b[";
    // The terminal's answer to a device status report request: not a key, though it comes
    // with them, and an ESC just before it was a key of its own.
    if (intro == '[' && final == 'n' && params == "0") {
        if ((modifiers & kAlt) != 0) Emit(keys::kEsc);
        events_.push_back(InputEvent::Shown());
        return;
    }
    if (intro == '[' && final == '~' && params == "200") {
        pasting_ = true;
        return;
    }
    // rxvt's modified keys: ESC [ a (Shift-Up), ESC O a (Ctrl-Up), ESC [ 7 $, ^ and @ (Shift,
    // Ctrl and both with Home).
    if (params.empty() && final >= 'a' && final <= 'd') {
        modifiers |= intro == '[' ? kShift : kCtrl;
        EmitSequenceKey(csi + static_cast<char>(final - 'a' + 'A'), modifiers);
        return;
    }
    if (intro == '[' && (final == '$' || final == '^' || final == '@') && AllDigits(params)) {
        modifiers |= final == '$' ? kShift : final == '^' ? kCtrl : kShift | kCtrl;
        EmitSequenceKey(csi + params + '~', modifiers);
        return;
    }
    // xterm's: ESC [ 1 ; 5 A, ESC [ 3 ; 2 ~, and the older ESC O 5 P; the modifier is one plus
    // the flags.
    if (params.empty()) return;  // a plain key that is not in the table
    if (params.find_first_not_of("0123456789;") != std::string::npos) return;
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t end = params.find(';', start);
        fields.push_back(params.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (fields.size() > 2) return;
    // xterm's modified F1 to F4 are CSI forms of keys whose plain form is SS3 (ESC O P).
    const bool ss3Key = final >= 'P' && final <= 'S';
    std::string plain = "\x1b";
    plain += ss3Key ? 'O' : intro;
    std::string modifier;
    if (final == '~') {
        if (intro != '[' || !AllDigits(fields[0])) return;
        plain += fields[0];
        if (fields.size() == 2) modifier = fields[1];
    } else {
        // The modified form starts with 1; any other first field is a cursor position report
        // (ESC [ row ; column R, where R is also F3's final).
        if (fields.size() == 2 && fields[0] != "1") return;
        modifier = fields.back();
    }
    plain += final;
    if (!modifier.empty()) {
        std::optional<int> value = ParseNumber(modifier);
        if (!value || *value < 1) return;
        modifiers |= static_cast<unsigned>(*value - 1);
    }
    EmitSequenceKey(plain, modifiers);
}

void InputDecoder::DecodeSgrMouse(const std::string& sequence) {
    // ESC [ < button ; x ; y M (press or motion) or m (release)
    std::string_view body = std::string_view(sequence).substr(3, sequence.size() - 4);
    int fields[3];
    for (int i = 0; i < 3; ++i) {
        const std::size_t end = body.find(';');
        if ((end == std::string_view::npos) != (i == 2)) return;
        std::optional<int> value = ParseNumber(body.substr(0, end));
        if (!value) return;
        fields[i] = *value;
        if (i < 2) body.remove_prefix(end + 1);
    }
    EmitMouse(fields[0], fields[1], fields[2], sequence.back() == 'm', true);
}

void InputDecoder::DecodeX10Mouse(const std::string& sequence) {
    // ESC [ M then button, x and y, each offset by 32; button 3 is a release of whichever.
    const int button = static_cast<unsigned char>(sequence[3]) - 32;
    const int x = static_cast<unsigned char>(sequence[4]) - 32;
    const int y = static_cast<unsigned char>(sequence[5]) - 32;
    // urxvt reports plain motion as "no button" with Shift, Meta and Ctrl (31): a release with
    // all three held is nothing anyone clicks.
    constexpr int kUrxvtMotion = 3 | 4 | 8 | 16;
    if ((button & 32) == 0 && (button & 3) == 3 && button != kUrxvtMotion) {
        if ((button & (64 | 128)) != 0 || x < 1 || y < 1) return;
        for (int b = 0; b < 3; ++b) {
            if (heldButtons_ & (1u << b)) {
                events_.push_back(InputEvent::Mouse({x - 1, y - 1, MouseReport::Kind::Release, b}));
            }
        }
        heldButtons_ = 0;
        return;
    }
    EmitMouse(button, x, y, false, false);
}

void InputDecoder::EmitMouse(int xtermButton, int x, int y, bool release, bool sgr) {
    // 64 and up are the wheel and the extra buttons; 4, 8 and 16 are modifier keys.
    if ((xtermButton & ~(4 | 8 | 16 | 32 | 3)) != 0 || x < 1 || y < 1) return;
    static constexpr int kOurButton[4] = {0, 2, 1, -1};  // xterm: left, middle, right, none
    const int button = kOurButton[xtermButton & 3];
    MouseReport report{x - 1, y - 1, MouseReport::Kind::Press, button};
    // A press of no button is motion: xterm marks it with 32, urxvt sends it without (SGR 31,
    // X10 31 above).
    if ((xtermButton & 32) || (button < 0 && !release && (sgr || xtermButton == 31))) {
        report.kind = MouseReport::Kind::Motion;
    } else if (button < 0) {
        return;
    } else if (release) {
        report.kind = MouseReport::Kind::Release;
        heldButtons_ &= ~(1u << button);
    } else {
        heldButtons_ |= 1u << button;
    }
    events_.push_back(InputEvent::Mouse(report));
}

void InputDecoder::PasteByte(unsigned char byte) {
    if (byte == static_cast<unsigned char>(kPasteEnd[pasteEndAt_])) {
        if (++pasteEndAt_ == kPasteEnd.size()) {
            pasteEndAt_ = 0;
            pasting_ = false;
            pasteUtf8_.clear();
            pasteUtf8Missing_ = 0;
            pasteAfterCr_ = false;
            FlushPaste();
        }
        return;
    }
    if (pasteEndAt_ > 0) {
        // What looked like the end was text after all (its ESC is dropped as a control code).
        const std::string_view seen = kPasteEnd.substr(0, pasteEndAt_);
        pasteEndAt_ = 0;
        for (char c : seen) PasteText(static_cast<unsigned char>(c));
        if (byte == kEscByte) {
            pasteEndAt_ = 1;
            return;
        }
    }
    PasteText(byte);
}

void InputDecoder::PasteText(unsigned char byte) {
    auto append = [&](std::uint8_t code) {
        if (pasteText_.size() < kMaxPaste) pasteText_ += static_cast<char>(code);
    };
    if (pasteUtf8Missing_ > 0) {
        if ((byte & 0xc0) == 0x80) {
            pasteUtf8_ += static_cast<char>(byte);
            if (--pasteUtf8Missing_ == 0) {
                if (std::optional<std::uint8_t> code = Utf8ToText(pasteUtf8_)) append(*code);
                pasteUtf8_.clear();
            }
            return;
        }
        pasteUtf8_.clear();
        pasteUtf8Missing_ = 0;
    }
    const bool afterCr = pasteAfterCr_;
    pasteAfterCr_ = byte == '\r';
    if (byte == '\n' && afterCr) return;
    if (byte == '\r' || byte == '\n' || byte == '\t') {
        append(' ');
    } else if (byte >= 0x20 && byte < 0x7f) {
        append(byte);
    } else if (byte >= 0x80) {
        const int length = Utf8Length(byte);
        if (length == 0) return;
        pasteUtf8_.assign(1, static_cast<char>(byte));
        pasteUtf8Missing_ = length - 1;
    }
}

void InputDecoder::FlushPaste() {
    if (pasteText_.empty()) return;
    events_.push_back(InputEvent::Paste(std::move(pasteText_)));
    pasteText_.clear();
}

}  // namespace tally

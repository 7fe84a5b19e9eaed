#include "machine/input_decoder.h"

#include <algorithm>
#include <utility>

#include "machine/cp437.h"
#include "machine/key_codes.h"

namespace tally {

namespace {

constexpr unsigned char kEscByte = 0x1b;
// Real sequences are far shorter; anything longer is junk and is skipped, not held.
constexpr std::size_t kMaxSequence = 32;
constexpr std::size_t kMaxBinding = 16;

bool IsParameter(unsigned char c) {
    return c >= 0x30 && c <= 0x3f;
}
bool IsIntermediate(unsigned char c) {
    return c >= 0x20 && c <= 0x2f;
}
bool IsFinal(unsigned char c) {
    return c >= 0x40 && c <= 0x7e;
}

enum class Shape { Partial, Complete, NotSequence, Broken };

// Where an ESC-led byte string stands by the grammar of CSI (ESC [) and SS3 (ESC O) sequences;
// the Linux console's ESC [ [ letter and the X10 mouse ESC [ M b x y are CSI special cases.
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

struct DefaultBinding {
    const char* bytes;
    unsigned char scan;  // 0: `text` instead
    const char* text;
};

// xterm and its relatives, screen/tmux, rxvt and the Linux console.
// clang-format off
constexpr DefaultBinding kDefaults[] = {
    {"\x1b[A", kScanUp, nullptr},    {"\x1bOA", kScanUp, nullptr},    {"\x1b[B", kScanDown, nullptr},
    {"\x1bOB", kScanDown, nullptr},  {"\x1b[C", kScanRight, nullptr}, {"\x1bOC", kScanRight, nullptr},
    {"\x1b[D", kScanLeft, nullptr},  {"\x1bOD", kScanLeft, nullptr},
    {"\x1b[H", kScanHome, nullptr},  {"\x1bOH", kScanHome, nullptr},  {"\x1b[1~", kScanHome, nullptr},
    {"\x1b[7~", kScanHome, nullptr},
    {"\x1b[F", kScanEnd, nullptr},   {"\x1bOF", kScanEnd, nullptr},   {"\x1b[4~", kScanEnd, nullptr},
    {"\x1b[8~", kScanEnd, nullptr},
    {"\x1b[2~", kScanIns, nullptr},  {"\x1b[3~", kScanDel, nullptr},
    {"\x1b[5~", kScanPgUp, nullptr}, {"\x1b[6~", kScanPgDn, nullptr},
    {"\x1bOP", kScanF1, nullptr},    {"\x1bOQ", kScanF2, nullptr},    {"\x1bOR", kScanF3, nullptr},
    {"\x1bOS", kScanF4, nullptr},
    {"\x1b[11~", kScanF1, nullptr},  {"\x1b[12~", kScanF2, nullptr},  {"\x1b[13~", kScanF3, nullptr},
    {"\x1b[14~", kScanF4, nullptr},  {"\x1b[15~", kScanF5, nullptr},  {"\x1b[17~", kScanF6, nullptr},
    {"\x1b[18~", kScanF7, nullptr},  {"\x1b[19~", kScanF8, nullptr},  {"\x1b[20~", kScanF9, nullptr},
    {"\x1b[21~", kScanF10, nullptr}, {"\x1b[23~", kScanF11, nullptr}, {"\x1b[24~", kScanF12, nullptr},
    {"\x1b[[A", kScanF1, nullptr},   {"\x1b[[B", kScanF2, nullptr},   {"\x1b[[C", kScanF3, nullptr},
    {"\x1b[[D", kScanF4, nullptr},   {"\x1b[[E", kScanF5, nullptr},
    // The keypad in application mode (keypad_xmit turns it on in some terminals).
    {"\x1bOM", 0, "\r"}, {"\x1bOj", 0, "*"}, {"\x1bOk", 0, "+"}, {"\x1bOl", 0, ","},
    {"\x1bOm", 0, "-"},  {"\x1bOn", 0, "."}, {"\x1bOo", 0, "/"}, {"\x1bOX", 0, "="},
    {"\x1bOp", 0, "0"},  {"\x1bOq", 0, "1"}, {"\x1bOr", 0, "2"}, {"\x1bOs", 0, "3"},
    {"\x1bOt", 0, "4"},  {"\x1bOu", 0, "5"}, {"\x1bOv", 0, "6"}, {"\x1bOw", 0, "7"},
    {"\x1bOx", 0, "8"},  {"\x1bOy", 0, "9"},
};
// clang-format on

}  // namespace

bool InputDecoder::IsDecodedKey(std::string_view key) {
    if (key.size() == 1) {
        const auto c = static_cast<unsigned char>(key[0]);
        return c != 0 && c != '\n' && c != 0x7f;
    }
    return key.size() == 2 && key[0] == '\0' && IsKnownScan(static_cast<unsigned char>(key[1]));
}

InputDecoder::InputDecoder(const std::vector<KeyBinding>& extra) {
    for (const DefaultBinding& d : kDefaults) {
        Bind(d.bytes, d.scan ? ExtendedKey(d.scan) : std::string(d.text));
    }
    for (const KeyBinding& b : extra) Bind(b.bytes, b.key);
}

void InputDecoder::Bind(const std::string& bytes, const std::string& key) {
    if (!IsDecodedKey(key) || bytes.empty() || bytes.size() > kMaxBinding) return;
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first == kEscByte) {
        // A lone ESC is the Esc key by timing, never by the table; ESC [ and ESC O alone would
        // shadow every sequence, and the X10 mouse report owns ESC [ M.
        if (bytes.size() < 2 || IsX10Start(bytes)) return;
        if (bytes.size() == 2 && (bytes[1] == '[' || bytes[1] == 'O')) return;
    } else if (bytes.size() != 1 || first == 0 || (first >= 0x20 && first != 0x7f)) {
        return;
    }
    sequences_[bytes] = key;
}

void InputDecoder::Feed(std::string_view bytes) {
    for (char c : bytes) FeedByte(static_cast<unsigned char>(c));
}

bool InputDecoder::Incomplete() const {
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
    matchedLength_ = 0;
    utf8_.clear();
    utf8Missing_ = 0;
    skipping_ = false;
    heldButtons_ = 0;
    events_.clear();
}

void InputDecoder::Emit(std::string key) {
    if (IsDecodedKey(key)) events_.push_back(InputEvent::Key(std::move(key)));
}

void InputDecoder::FeedByte(unsigned char byte) {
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
        // A character cut short is dropped; the byte that cut it counts on its own.
        utf8_.clear();
        utf8Missing_ = 0;
    }
    if (byte == kEscByte) {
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
            // NUL alone would read as the first half of an extended key: dropped.
            Emit(std::string(1, static_cast<char>(byte)));
        }
        return;
    }
    if (byte < 0x80) {
        Emit(std::string(1, static_cast<char>(byte)));
        return;
    }
    // UTF-8 lead bytes; C0, C1 and F5 to FF never start a well-formed character.
    int missing = byte >= 0xc2 && byte <= 0xdf   ? 1
                  : byte >= 0xe0 && byte <= 0xef ? 2
                  : byte >= 0xf0 && byte <= 0xf4 ? 3
                                                 : 0;
    if (missing == 0) return;
    utf8_.assign(1, static_cast<char>(byte));
    utf8Missing_ = missing;
}

void InputDecoder::FinishUtf8() {
    const auto lead = static_cast<unsigned char>(utf8_[0]);
    char32_t ch = utf8_.size() == 2 ? lead & 0x1f : utf8_.size() == 3 ? lead & 0x0f : lead & 0x07;
    for (std::size_t i = 1; i < utf8_.size(); ++i) {
        ch = (ch << 6) | (static_cast<unsigned char>(utf8_[i]) & 0x3f);
    }
    const char32_t smallest = utf8_.size() == 2 ? 0x80 : utf8_.size() == 3 ? 0x800 : 0x10000;
    utf8_.clear();
    if (ch < smallest || ch > 0x10ffff || (ch >= 0xd800 && ch <= 0xdfff)) return;
    std::optional<std::uint8_t> code = UnicodeToCp437(ch);
    // Glyphs that sit on control codes (the arrows, the musical note) would arrive as Esc,
    // Enter or Backspace: they cannot be typed as characters.
    if (!code || *code < 0x20 || *code == 0x7f) return;
    Emit(std::string(1, static_cast<char>(*code)));
}

void InputDecoder::Escape(unsigned char byte) {
    held_ += static_cast<char>(byte);
    if (IsX10Start(held_)) {
        // The three bytes after ESC [ M are raw data, whatever they look like.
        if (held_.size() == 6) {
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

    switch (Classify(held_)) {
        case Shape::Partial:
            if (held_.size() >= kMaxSequence) {
                held_.clear();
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
        case Shape::Broken: {
            std::string prefix = held_.substr(0, held_.size() - 1);
            held_.clear();
            Abandon(prefix);
            FeedByte(byte);
            return;
        }
    }
}

void InputDecoder::Abandon(const std::string& prefix) {
    if (prefix.size() > 2) return;
    Emit(keys::kEsc);
    if (prefix.size() == 2) Ground(static_cast<unsigned char>(prefix[1]));
}

void InputDecoder::SettleMatch() {
    // The longest table entry seen is the key; what followed it starts afresh.
    std::string rest = held_.substr(matchedLength_);
    std::string key = std::move(matchedKey_);
    held_.clear();
    matchedLength_ = 0;
    Emit(std::move(key));
    Feed(rest);
}

void InputDecoder::Timeout() {
    while (!held_.empty()) {
        if (matchedLength_ > 0) {
            SettleMatch();
            continue;
        }
        std::string prefix = std::move(held_);
        held_.clear();
        Abandon(prefix);
    }
    // A character or an overlong sequence left half-done is just as cut off.
    skipping_ = false;
    utf8_.clear();
    utf8Missing_ = 0;
}

void InputDecoder::FinishSequence(const std::string& sequence) {
    const char intro = sequence[1];
    const char final = sequence.back();
    if (intro == '[' && sequence.size() > 3 && sequence[2] == '<') {
        if (final == 'M' || final == 'm') DecodeSgrMouse(sequence);
        return;
    }
    if (intro == '[' && sequence[2] == '[') return;
    // Modifier forms (ESC [ 1 ; 5 A, ESC [ 3 ; 2 ~, ESC O 5 P) count as the plain key.
    const std::string params = sequence.substr(2, sequence.size() - 3);
    if (params.empty() || params.find_first_not_of("0123456789;") != std::string::npos) return;
    std::string plain = "\x1b";
    plain += intro;
    if (final == '~') {
        std::string first = params.substr(0, params.find(';'));
        if (first.empty() || intro != '[') return;
        plain += first;
    }
    plain += final;
    auto it = sequences_.find(plain);
    if (it != sequences_.end()) Emit(it->second);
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
    EmitMouse(fields[0], fields[1], fields[2], sequence.back() == 'm');
}

void InputDecoder::DecodeX10Mouse(const std::string& sequence) {
    // ESC [ M then button, x and y, each offset by 32; button 3 is a release of whichever.
    const int button = static_cast<unsigned char>(sequence[3]) - 32;
    const int x = static_cast<unsigned char>(sequence[4]) - 32;
    const int y = static_cast<unsigned char>(sequence[5]) - 32;
    if ((button & 32) == 0 && (button & 3) == 3) {
        if ((button & (64 | 128)) != 0 || x < 1 || y < 1) return;
        for (int b = 0; b < 3; ++b) {
            if (heldButtons_ & (1u << b)) {
                events_.push_back(InputEvent::Mouse({x - 1, y - 1, MouseReport::Kind::Release, b}));
            }
        }
        heldButtons_ = 0;
        return;
    }
    EmitMouse(button, x, y, false);
}

void InputDecoder::EmitMouse(int xtermButton, int x, int y, bool release) {
    // 64 and up are the wheel and the extra buttons; 4, 8 and 16 are modifier keys.
    if ((xtermButton & ~(4 | 8 | 16 | 32 | 3)) != 0 || x < 1 || y < 1) return;
    static constexpr int kOurButton[4] = {0, 2, 1, -1};  // xterm: left, middle, right, none
    const int button = kOurButton[xtermButton & 3];
    MouseReport report{x - 1, y - 1, MouseReport::Kind::Press, button};
    if (xtermButton & 32) {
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

}  // namespace tally

// SPDX-License-Identifier: MIT
// Any bytes into the terminal input decoder: it must never crash, and only key strings the
// program knows and sane mouse reports may come out.
//
// Input layout, so that seeds stay readable terminal bytes:
//   byte 0       the pause byte: wherever it occurs in the stream, the input pauses (Timeout)
//   byte 1       low two bits: how many extra key bindings follow (0 to 3)
//   bindings     each a length byte (taken modulo 20), that many bytes, then the key: one byte,
//                or NUL and a scan code
//   the rest     the stream the terminal sends
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "machine/input_decoder.h"

namespace {

using tally::InputDecoder;
using tally::InputEvent;
using tally::MouseReport;

// Columns and rows stay below this: an SGR field saturates at 2^20, an X10 one tops out at 222.
constexpr int kCoordinateLimit = 1 << 20;

[[noreturn]] void Fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "decoder fuzz: %s %s\n", what, detail.c_str());
    std::abort();
}

void Require(bool ok, const char* what, const std::string& detail = {}) {
    if (!ok) Fail(what, detail);
}

std::string Hex(std::string_view bytes) {
    std::string out;
    char buffer[4];
    for (unsigned char c : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02x ", c);
        out += buffer;
    }
    return out;
}

// The key strings the program can receive, written out from the PC keyboard rather than taken
// from the decoder: a character code other than NUL, LF (which is Enter) and DEL (which is
// Backspace), or NUL and the scan code of F1 to F12, a cursor key, Home, End, PgUp, PgDn, Ins
// or Del.
bool IsKeyTheProgramKnows(std::string_view key) {
    if (key.size() == 1) {
        const auto c = static_cast<unsigned char>(key[0]);
        return c != 0 && c != '\n' && c != 0x7f;
    }
    if (key.size() != 2 || key[0] != '\0') return false;
    const auto scan = static_cast<unsigned char>(key[1]);
    return (scan >= 59 && scan <= 68) || scan == 71 || scan == 72 || scan == 73 || scan == 75 ||
           scan == 77 || scan == 79 || scan == 80 || scan == 81 || scan == 82 || scan == 83 ||
           scan == 133 || scan == 134;
}

// The decoder's own idea of its output set must be exactly that one; checked once.
void CheckDecodedKeySet() {
    static bool checked = false;
    if (checked) return;
    checked = true;
    Require(!InputDecoder::IsDecodedKey("") && !IsKeyTheProgramKnows(""), "empty key accepted");
    for (int a = 0; a < 256; ++a) {
        const std::string one(1, static_cast<char>(a));
        Require(InputDecoder::IsDecodedKey(one) == IsKeyTheProgramKnows(one),
                "IsDecodedKey disagrees on", Hex(one));
        for (int b = 0; b < 256; ++b) {
            const std::string two{static_cast<char>(a), static_cast<char>(b)};
            Require(InputDecoder::IsDecodedKey(two) == IsKeyTheProgramKnows(two),
                    "IsDecodedKey disagrees on", Hex(two));
        }
    }
}

void CheckEvent(const InputEvent& event) {
    switch (event.type) {
        case InputEvent::Type::Key:
            Require(IsKeyTheProgramKnows(event.key), "unknown key string", Hex(event.key));
            return;
        case InputEvent::Type::Mouse: {
            const MouseReport& m = event.mouse;
            const std::string detail = std::to_string(m.column) + "," + std::to_string(m.row) +
                                       " kind " + std::to_string(static_cast<int>(m.kind)) +
                                       " button " + std::to_string(m.button);
            Require(m.column >= 0 && m.column < kCoordinateLimit, "mouse column", detail);
            Require(m.row >= 0 && m.row < kCoordinateLimit, "mouse row", detail);
            switch (m.kind) {
                case MouseReport::Kind::Press:
                case MouseReport::Kind::Release:
                    Require(m.button >= 0 && m.button <= 2, "mouse button", detail);
                    return;
                case MouseReport::Kind::Motion:
                    Require(m.button >= -1 && m.button <= 2, "mouse button", detail);
                    return;
            }
            Fail("mouse kind", detail);
        }
        case InputEvent::Type::Paste:
            // Text only: code page 437 characters from the space up, never a control code.
            Require(!event.key.empty() && event.key.size() <= InputDecoder::kMaxPaste,
                    "paste length", std::to_string(event.key.size()));
            for (char c : event.key) {
                const auto code = static_cast<unsigned char>(c);
                Require(code >= 0x20 && code != 0x7f, "control code in a paste", Hex(event.key));
            }
            return;
        case InputEvent::Type::Shown:
            return;
        case InputEvent::Type::Resize:
            break;
    }
    Fail("the decoder made an event that is neither key, paste, mouse nor the terminal's answer");
}

std::vector<InputEvent> Drain(InputDecoder& decoder) {
    std::vector<InputEvent> out;
    while (auto event = decoder.Next()) {
        CheckEvent(*event);
        out.push_back(std::move(*event));
    }
    return out;
}

struct Input {
    unsigned char pause = 0;
    std::vector<InputDecoder::KeyBinding> bindings;
    std::string_view stream;
};

Input Parse(const std::uint8_t* data, std::size_t size) {
    Input in;
    std::size_t at = 0;
    auto take = [&](std::size_t count) {
        count = std::min(count, size - at);
        std::string_view bytes(reinterpret_cast<const char*>(data) + at, count);
        at += count;
        return bytes;
    };
    if (size < 2) {
        in.stream = take(size);
        in.pause = size == 1 ? static_cast<unsigned char>(~data[0]) : 0;
        return in;
    }
    in.pause = data[0];
    const int count = data[1] & 3;
    at = 2;
    for (int i = 0; i < count && at < size; ++i) {
        InputDecoder::KeyBinding binding;
        binding.bytes = std::string(take(data[at++] % 20));
        if (at < size) {
            binding.key = std::string(take(1));
            if (binding.key == std::string(1, '\0')) binding.key += std::string(take(1));
        }
        in.bindings.push_back(std::move(binding));
    }
    in.stream = take(size - at);
    return in;
}

// What a byte must do to a decoder holding nothing: its fate cannot depend on what follows.
void CheckFromRest(InputDecoder& decoder, unsigned char byte, bool plainTable,
                   std::vector<InputEvent>& events) {
    const std::string key(1, static_cast<char>(byte));
    decoder.Feed(key);
    std::vector<InputEvent> got = Drain(decoder);
    if (byte == 0x1b) {
        Require(got.empty() && decoder.Incomplete(), "ESC was not held");
    } else if (byte >= 0x20 && byte < 0x7f) {
        Require(got.size() == 1 && got[0] == InputEvent::Key(key) && !decoder.Incomplete(),
                "printable character not passed through", Hex(key));
    } else if (byte < 0x20 || byte == 0x7f) {
        Require(got.size() <= 1 && !decoder.Incomplete(), "control code not settled", Hex(key));
        if (plainTable) {
            std::string want = byte == 0x7f || byte == 0x08 ? "\x08" : byte == '\n' ? "\r" : key;
            if (byte == 0) {
                Require(got.empty(), "NUL alone came through");
            } else {
                Require(got.size() == 1 && got[0] == InputEvent::Key(want), "control code misread",
                        Hex(key));
            }
        }
    } else {
        const bool lead = byte >= 0xc2 && byte <= 0xf4;
        Require(got.empty() && decoder.Incomplete() == lead, "UTF-8 lead byte misjudged", Hex(key));
    }
    events.insert(events.end(), got.begin(), got.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckDecodedKeySet();
    const Input in = Parse(data, size);
    const bool plainTable = in.bindings.empty();

    // One decoder reads byte by byte, the other a burst at a time: the reads a terminal happens
    // to deliver must not change what the keys are.
    InputDecoder single(in.bindings);
    InputDecoder burst(in.bindings);
    std::vector<InputEvent> fromSingle, fromBurst;
    std::size_t fed = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= in.stream.size(); ++i) {
        const bool end = i == in.stream.size();
        if (!end && static_cast<unsigned char>(in.stream[i]) != in.pause) {
            const auto byte = static_cast<unsigned char>(in.stream[i]);
            // Inside a paste every byte is text until its end, so only outside one does a
            // byte's fate stand alone.
            if (!single.Incomplete() && !single.Pasting()) {
                CheckFromRest(single, byte, plainTable, fromSingle);
            } else {
                single.Feed(in.stream.substr(i, 1));
                std::vector<InputEvent> got = Drain(single);
                fromSingle.insert(fromSingle.end(), got.begin(), got.end());
            }
            ++fed;
            continue;
        }
        burst.Feed(in.stream.substr(start, i - start));
        start = i + 1;
        std::vector<InputEvent> got = Drain(burst);
        fromBurst.insert(fromBurst.end(), got.begin(), got.end());
        if (end) break;

        const bool wasHeld = single.Incomplete();
        for (InputDecoder* decoder : {&single, &burst}) {
            decoder->Timeout();
            Require(!decoder->Incomplete(), "something still held after a pause");
        }
        got = Drain(single);
        Require(wasHeld || got.empty(), "a pause with nothing held made an event");
        fromSingle.insert(fromSingle.end(), got.begin(), got.end());
        got = Drain(burst);
        fromBurst.insert(fromBurst.end(), got.begin(), got.end());
        Require(fromSingle == fromBurst, "byte-by-byte and burst reads differ");
    }
    Require(fromSingle == fromBurst, "byte-by-byte and burst reads differ");
    // No byte makes more than one event: an X10 release of three buttons takes six bytes.
    Require(fromSingle.size() <= fed, "more events than bytes");

    // Clear forgets everything, whatever was half read.
    single.Clear();
    Require(!single.Incomplete() && !single.Next(), "Clear left something behind");
    single.Feed("a");
    Require(Drain(single) == std::vector<InputEvent>{InputEvent::Key("a")} && !single.Incomplete(),
            "a decoder just cleared misread a letter");

    burst.Timeout();
    Require(!burst.Incomplete(), "something still held after the final pause");
    Drain(burst);
    return 0;
}

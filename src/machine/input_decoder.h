#pragma once
// Turns the bytes a terminal sends into key strings and mouse reports. Pure: no terminal, no
// clock; the caller says when the input has paused (Timeout), which is what tells a lone Esc
// from the start of an escape sequence.
//
// What comes out, whatever goes in:
// - one-character key strings: printable characters and control codes 1 to 31 (Backspace is
//   always 8, Enter always 13, LF counts as Enter; NUL is dropped), and code page 437
//   characters from UTF-8 (characters without one are dropped);
// - extended keys (NUL and a scan code) for F1 to F12, the cursor keys, Home, End, PgUp, PgDn,
//   Ins and Del; their modifier forms (Ctrl-Up, Shift-Del) count as the plain key, except the
//   modified F1 to F4 of xterm, which are dropped;
// - mouse presses, releases and motion (SGR and X10 reports), wheel turns dropped.
// Every other complete escape sequence is swallowed whole.
//
// ESC followed by a byte that cannot continue a sequence is Esc, then that byte (so Alt-x is
// Esc, x). Held input after a pause: ESC alone is the Esc key; ESC and one introducer ('[' or
// 'O') is Esc then that character, as a quick typist meant; anything longer is a cut-off
// sequence and is dropped. The same holds when a byte that cannot belong to it breaks a
// sequence off, and that byte then counts on its own.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/terminal.h"

namespace tally {

class InputDecoder {
  public:
    // One extra byte sequence a terminal sends for a key, as its terminfo entry says.
    struct KeyBinding {
        std::string bytes;
        std::string key;
    };

    // `extra` comes on top of the built-in xterm, screen/tmux and Linux console sequences and
    // wins over them; a later entry wins over an earlier one. Entries that do not start with ESC
    // or consist of one control byte, and entries naming a key the decoder never produces, are
    // ignored.
    explicit InputDecoder(const std::vector<KeyBinding>& extra = {});

    void Feed(std::string_view bytes);
    // Whether part of a sequence or character is held, waiting for more bytes or a Timeout().
    bool Incomplete() const;
    // No further byte came soon enough: settles whatever is held (see above).
    void Timeout();
    // The next decoded event, in arrival order.
    std::optional<InputEvent> Next();
    // Forgets held bytes and undelivered events, as after the terminal was lent out.
    void Clear();

    // Whether `key` is one of the key strings this decoder can produce.
    static bool IsDecodedKey(std::string_view key);

  private:
    void FeedByte(unsigned char byte);
    void Ground(unsigned char byte);
    void Escape(unsigned char byte);
    void FinishSequence(const std::string& sequence);
    void Abandon(const std::string& prefix);
    void SettleMatch();
    void DecodeSgrMouse(const std::string& sequence);
    void DecodeX10Mouse(const std::string& sequence);
    void EmitMouse(int xtermButton, int x, int y, bool release);
    void FinishUtf8();
    void Emit(std::string key);
    void Bind(const std::string& bytes, const std::string& key);

    std::map<std::string, std::string, std::less<>> sequences_;
    std::string held_;  // an unfinished sequence, from its ESC
    // The longest prefix of held_ that is a whole table entry, while a longer entry may follow.
    std::size_t matchedLength_ = 0;
    std::string matchedKey_;
    std::string utf8_;  // the bytes of an unfinished UTF-8 character
    int utf8Missing_ = 0;
    bool skipping_ = false;     // inside a sequence too long to hold, until its final byte
    unsigned heldButtons_ = 0;  // mouse buttons down (MouseReport numbering), for X10 releases
    std::deque<InputEvent> events_;
};

}  // namespace tally

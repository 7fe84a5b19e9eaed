// SPDX-License-Identifier: MIT
#pragma once
// Turns the bytes a terminal sends into key strings, pastes and mouse reports. Pure: no
// terminal, no clock; the caller says when the input has paused (Timeout), which is what tells
// a lone Esc from the start of an escape sequence.
//
// What comes out, whatever goes in:
// - one-character key strings: printable characters and control codes 1 to 31 (Backspace is
//   always 8, Enter always 13, LF counts as Enter; NUL is dropped), and code page 437
//   characters from UTF-8 (characters without one are dropped);
// - extended keys (NUL and a scan code) for the keys of the key table (machine/key_table.h):
//   F1 to F12, the cursor keys, Home, End, PgUp, PgDn, Ins and Del. A key pressed with a
//   modifier (xterm's ESC [ 1 ; 5 A, rxvt's ESC [ a and ESC [ 7 ^) comes through only as the
//   table binds that combination, and is ignored otherwise, never taken for the plain key;
// - pastes: what the terminal brackets with ESC [ 200 ~ and ESC [ 201 ~, as text (below);
// - mouse presses, releases and motion (SGR and X10 reports), wheel turns dropped;
// - Shown for the terminal's answer to a device status report request (ESC [ 0 n), which
//   tells that it has shown what was written before the request; never a key.
// Every other complete escape sequence is swallowed whole, a cursor position report
// (ESC [ row ; column R) among them, but for row 1, which is xterm's modified F3 all the same.
//
// ESC followed at once by a key is that key with Alt, as urxvt and st send Alt: Alt-x,
// Alt-Enter, Alt-Up (ESC ESC [ A) are ignored like any unbound modified key. "At once" is
// before the caller reports a short pause (ShortPause): after one, a key that cannot continue a
// sequence makes the ESC a lone Esc, followed by that key, as when tmux or screen pass on an
// Esc they held and then the next key. ESC twice with nothing after it is Esc twice. Held input
// after a pause: ESC alone is the Esc key; anything longer is a cut-off sequence (or an Alt of its
// first character) and is dropped. A byte that cannot belong to a sequence breaks it off and then
// counts on its own.
//
// A paste is delivered as one Paste event at its end and at each pause inside it: its
// characters as code page 437, each line break (CR, LF or CRLF) and tab as one space, other
// control codes dropped, at most kMaxPaste characters an event. Nothing inside a paste acts as
// a key. Should its end never come, a lone Esc (ESC, then a pause) ends it and is Esc.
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
    static constexpr std::size_t kMaxPaste = 4096;

    // One extra byte sequence a terminal sends for a key, as its terminfo entry says.
    struct KeyBinding {
        std::string bytes;
        std::string key;
    };

    // `extra` comes on top of the key table's sequences and wins over them; a later entry wins
    // over an earlier one. Entries that do not start with ESC or consist of one control byte,
    // and entries naming a key the decoder never produces, are ignored.
    explicit InputDecoder(const std::vector<KeyBinding>& extra = {});

    void Feed(std::string_view bytes);
    // Whether something is held that a pause would settle: part of a sequence or character,
    // or pasted text not yet delivered. False after every Timeout().
    bool Incomplete() const;
    // Whether a paste has begun and not yet ended.
    bool Pasting() const { return pasting_; }
    // No further byte came soon enough: settles whatever is held (see above).
    void Timeout();
    // The input paused for a moment, too short for Timeout: what comes next is no longer part
    // of the same keystroke as a held ESC, unless it continues a sequence.
    void ShortPause();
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
    void EmitSequenceKey(const std::string& plain, unsigned modifiers);
    void SettleMatch();
    void DecodeSgrMouse(const std::string& sequence);
    void DecodeX10Mouse(const std::string& sequence);
    void EmitMouse(int xtermButton, int x, int y, bool release, bool sgr);
    void FinishUtf8();
    void Emit(const std::string& key, unsigned modifiers = 0);
    void Bind(const std::string& bytes, const std::string& key);
    void PasteByte(unsigned char byte);
    void PasteText(unsigned char byte);
    void FlushPaste();

    std::map<std::string, std::string, std::less<>> sequences_;
    std::string held_;  // an unfinished sequence, from its ESC
    // The longest prefix of held_ that is a whole table entry, while a longer entry may follow.
    std::size_t matchedLength_ = 0;
    std::string matchedKey_;
    bool altPrefix_ = false;         // an ESC came at once before held_'s ESC: Alt, so far
    bool escAlone_ = false;          // a short pause came after held_'s lone ESC
    unsigned pendingModifiers_ = 0;  // for the character now being decoded (Alt, after ESC)
    std::string utf8_;               // the bytes of an unfinished UTF-8 character
    int utf8Missing_ = 0;
    bool skipping_ = false;     // inside a sequence too long to hold, until its final byte
    unsigned heldButtons_ = 0;  // mouse buttons down (MouseReport numbering), for X10 releases

    bool pasting_ = false;
    std::string pasteText_;       // code page 437, not yet delivered
    std::size_t pasteEndAt_ = 0;  // how much of the end marker has arrived
    std::string pasteUtf8_;
    int pasteUtf8Missing_ = 0;
    bool pasteAfterCr_ = false;  // so that CRLF is one line break

    std::deque<InputEvent> events_;
};

}  // namespace tally

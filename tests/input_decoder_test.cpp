// SPDX-License-Identifier: MIT
// Terminal input bytes to key strings and mouse reports.
#include "machine/input_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "kit/console.h"
#include "machine/key_table.h"

namespace tally {
namespace {

using Kind = MouseReport::Kind;
using namespace std::string_literals;

// Takes the key string as the decoder hands it out, not the bytes a terminal sends: é is expected
// as the single code page 437 byte \x82, though two UTF-8 bytes are fed in.
InputEvent Key(const std::string& key) {
    return InputEvent::Key(key);
}
// The scan code has to fit a byte, since the cast would quietly wrap a larger one: 316 would turn
// into 60.
InputEvent Ext(int scan) {
    return Key(ExtendedKey(static_cast<std::uint8_t>(scan)));
}
// Positions count from 0, so the terminal's 10;5 is expected here as 9, 4. Buttons are 0 for left,
// 1 for right and 2 for middle; -1 stands for motion with no button held.
InputEvent Mouse(int column, int row, Kind kind, int button) {
    return InputEvent::Mouse({column, row, kind, button});
}
const InputEvent kEsc = Key(keys::kEsc);
const InputEvent kEnter = Key(keys::kEnter);
const InputEvent kBackspace = Key(keys::kBackspace);
const InputEvent kUp = Key(keys::kUp), kDown = Key(keys::kDown), kLeft = Key(keys::kLeft),
                 kRight = Key(keys::kRight), kHome = Key(keys::kHome), kEnd = Key(keys::kEnd),
                 kDel = Key(keys::kDel), kF1 = Key(keys::kF1);

// Makes raw bytes readable in failure messages, since a bare ESC would act on the terminal showing
// them. The loop reads unsigned bytes so that \x82 prints as \130; as a signed char it could print
// as -126.
std::string Printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == 0x1b) {
            out += "ESC ";
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
            out += ' ';
        } else {
            out += "\\" + std::to_string(c) + " ";
        }
    }
    return out;
}

// A paste carries its text in the same field as a key does, so the type has to be printed to tell
// them apart. The last branch takes whatever is left to be a mouse report, so a new event type
// needs a branch of its own before it.
std::string Describe(const std::vector<InputEvent>& events) {
    std::string out;
    for (const InputEvent& e : events) {
        if (e.type == InputEvent::Type::Key) {
            out += "key[" + Printable(e.key) + "] ";
        } else if (e.type == InputEvent::Type::Paste) {
            out += "paste[" + Printable(e.key) + "] ";
        } else if (e.type == InputEvent::Type::Shown) {
            out += "shown ";
        } else {
            out += "mouse[" + std::to_string(e.mouse.column) + "," + std::to_string(e.mouse.row) +
                   " kind " + std::to_string(static_cast<int>(e.mouse.kind)) + " button " +
                   std::to_string(e.mouse.button) + "] ";
        }
    }
    // An empty result gets a word of its own, because many cases expect no event at all and a
    // blank would be hard to read in the message.
    return out.empty() ? "(none)" : out;
}

// Empties the queue only; it does not settle bytes the decoder still holds. A caller that wants
// those decided calls Timeout first, as Run does.
std::vector<InputEvent> Drain(InputDecoder& decoder) {
    std::vector<InputEvent> out;
    while (auto e = decoder.Next()) out.push_back(*e);
    return out;
}

// Each burst arrives without a pause; the input pauses (Timeout) after every burst.
struct Case {
    const char* name;
    std::vector<std::string> bursts;
    // The events of all bursts together, in order, because Run collects them once after the last
    // pause.
    std::vector<InputEvent> expected;
    // Whether the last burst is settled on arrival, without waiting for the pause.
    bool settledBeforePause = true;
};

// Plays one case on a fresh decoder and returns all its events. With no bursts, settled is never
// written, so the caller has to give it a value first.
std::vector<InputEvent> Run(const Case& c, bool byteByByte, bool* settled,
                            const std::vector<InputDecoder::KeyBinding>& extra = {}) {
    InputDecoder decoder(extra);
    for (std::size_t i = 0; i < c.bursts.size(); ++i) {
        if (byteByByte) {
            // The view covers one byte of the loop's own copy and is gone after this step, so Feed
            // may not keep it. The explicit length also lets a NUL byte through.
            for (char b : c.bursts[i]) decoder.Feed(std::string_view(&b, 1));
        } else {
            decoder.Feed(c.bursts[i]);
        }
        // This must be read before Timeout, after which nothing is held and the answer would
        // always be yes. Only the last burst counts: in "ESC, pause, then a letter" the first
        // burst leaves an Esc waiting, yet the case is settled, because the x is decided at once.
        if (i + 1 == c.bursts.size()) *settled = !decoder.Incomplete();
        decoder.Timeout();
        EXPECT_FALSE(decoder.Incomplete());
    }
    return Drain(decoder);
}

// Plays every case twice, whole bursts first and then one byte per Feed, and wants the same events
// and the same settled state from both. Where a read happens to end must therefore never change
// the meaning; only a pause may. The checks do not stop the test, so one failing case does not
// hide the rest.
void Check(const std::vector<Case>& cases,
           const std::vector<InputDecoder::KeyBinding>& extra = {}) {
    for (const Case& c : cases) {
        for (bool byteByByte : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byteByByte ? " (byte by byte)" : " (in one read)"));
            bool settled = false;
            std::vector<InputEvent> got = Run(c, byteByByte, &settled, extra);
            EXPECT_EQ(got, c.expected)
                << "got " << Describe(got) << "\nwanted " << Describe(c.expected);
            EXPECT_EQ(settled, c.settledBeforePause);
        }
    }
}

TEST(InputDecoder, OrdinaryCharactersAndControlCodes) {
    // The glyph row guards against forged keys: in code page 437 the arrow, note, bullet and house
    // sit on 0x1b, 0x0d, 0x08 and 0x7f, so converting them would yield Esc, Enter and Backspace.
    // The ill-formed row strings together a stray byte, overlong forms, a surrogate and a value
    // past U+10FFFF, and the y shows that decoding recovers. The NUL row needs the s suffix, or
    // the literal would end at the NUL and feed nothing.
    Check({
        {"printable ASCII", {"aZ 9~"}, {Key("a"), Key("Z"), Key(" "), Key("9"), Key("~")}},
        {"CR and LF are Enter", {"\r\n"}, {kEnter, kEnter}},
        {"DEL and BS are Backspace", {"\x7f\x08"}, {kBackspace, kBackspace}},
        {"other control codes as themselves",
         {"\t\x01\x1a"},
         {Key("\t"), Key("\x01"), Key("\x1a")}},
        {"NUL alone is dropped", {"\0a"s}, {Key("a")}},
        {"UTF-8 to code page 437", {"é£ñ░"}, {Key("\x82"), Key("\x9c"), Key("\xa4"), Key("\xb0")}},
        {"a pause in mid-character drops it", {"\xc3", "\xa9"}, {}},
        {"no code page 437 form", {"€😀x"}, {Key("x")}},
        {"glyphs on control codes", {"←♪◘⌂x"}, {Key("x")}},
        {"ill-formed UTF-8",
         {"\xff\xc0\x80\xc1\x81\xe0\x80\xaf\xed\xa0\x80\xf4\x90\x80\x80y"},
         {Key("y")}},
        {"character cut short by ASCII", {"\xe2\x94z"}, {Key("z")}},
        {"character cut short by ESC", {"\xe2\x1b[A"}, {kUp}},
        {"lead byte at the end waits", {"\xc3"}, {}, false},
    });
}

TEST(InputDecoder, ExtendedKeysOfTheCommonTerminals) {
    // Different terminals' encodings of one key have to come out as the same event. In the unknown
    // sequences each one is followed by a letter, which proves that exactly the sequence is
    // swallowed: after ESC [ 1 9 9 ~ the l still counts. The last row stops at ESC [ 1, which
    // could still become Home as ESC [ 1 ~, so it waits and is dropped at the pause.
    Check({
        {"arrows, normal and application mode",
         {"\x1b[A\x1bOA\x1b[B\x1bOB\x1b[C\x1bOC\x1b[D\x1bOD"},
         {kUp, kUp, kDown, kDown, kRight, kRight, kLeft, kLeft}},
        {"home", {"\x1b[H\x1bOH\x1b[1~\x1b[7~"}, {kHome, kHome, kHome, kHome}},
        {"end", {"\x1b[F\x1bOF\x1b[4~\x1b[8~"}, {kEnd, kEnd, kEnd, kEnd}},
        {"ins del pgup pgdn",
         {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"},
         {Ext(kScanIns), kDel, Ext(kScanPgUp), Ext(kScanPgDn)}},
        {"F1 of xterm, rxvt and the Linux console", {"\x1bOP\x1b[11~\x1b[[A"}, {kF1, kF1, kF1}},
        {"F2 to F12 of xterm",
         {"\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"},
         {Ext(kScanF2), Ext(kScanF3), Ext(kScanF4), Ext(kScanF5), Ext(kScanF6), Ext(kScanF7),
          Ext(kScanF8), Ext(kScanF9), Ext(kScanF10), Ext(kScanF11), Ext(kScanF12)}},
        {"F2 to F5 of the Linux console",
         {"\x1b[[B\x1b[[C\x1b[[D\x1b[[E"},
         {Ext(kScanF2), Ext(kScanF3), Ext(kScanF4), Ext(kScanF5)}},
        {"application keypad",
         {"\x1bOM\x1bOp\x1bOy\x1bOk"},
         {kEnter, Key("0"), Key("9"), Key("+")}},
        {"unknown sequences swallowed whole",
         {"\x1b[Zk\x1b[199~l\x1b[?62;1cm\x1b[2 qn\x1b[[Zo\x1b[1;2Pp\x1b[99~q\x1b[>1;2Rr"},
         {Key("k"), Key("l"), Key("m"), Key("n"), Key("o"), Key("p"), Key("q"), Key("r")}},
        {"sequence after sequence", {"\x1b[A\x1b[B\x1b[A"}, {kUp, kDown, kUp}},
        {"a prefix of a longer entry waits", {"\x1b[1"}, {}, false},
    });
}

// The program asks the terminal for a status report to learn when it has shown the screen; the
// answer comes among the keys and must never be one.
TEST(InputDecoder, TheTerminalsAnswersAreNoKeys) {
    const InputEvent shown = InputEvent::Shown();
    // An Esc directly before the answer has to survive, unlike one directly before an arrow: ESC
    // ESC [ 0 n gives Esc and the shown event, while ESC ESC [ A is Alt with an arrow and gives
    // nothing. Without that exception an Esc pressed just as the terminal answers would be lost.
    Check({
        {"the status answer", {"\x1b[0n"}, {shown}},
        {"among keys", {"a\x1b[0nb\r"}, {Key("a"), shown, Key("b"), kEnter}},
        {"an Esc at once before it is an Esc", {"\x1b\x1b[0n"}, {kEsc, shown}},
        {"an Esc, a pause, then it", {"\x1b", "\x1b[0n"}, {kEsc, shown}},
        {"the trouble answer swallowed", {"\x1b[3nx"}, {Key("x")}},
        {"cursor reports swallowed, F3's final or not",
         {"\x1b[24;80R\x1b[12;1R\x1b[5;2R\x1b[2;5Rx"},
         {Key("x")}},
    });
}

TEST(InputDecoder, LoneEscIsToldApartByThePause) {
    // An ESC may open a sequence, so it stays undecided until more bytes or a pause arrive. After
    // the pause it is spent: a following "[A" is two ordinary characters, not the rest of an
    // arrow. A sequence already begun is different, as the pause drops it whole: ESC [ 1 ; and
    // then x gives only x. A control code inside a sequence breaks it off and still counts, so
    // Enter is not lost.
    Check({
        {"ESC then a pause", {"\x1b"}, {kEsc}, false},
        {"ESC twice", {"\x1b\x1b"}, {kEsc, kEsc}, false},
        {"ESC three times", {"\x1b\x1b\x1b"}, {kEsc, kEsc, kEsc}, false},
        {"ESC, pause, then a letter", {"\x1b", "x"}, {kEsc, Key("x")}},
        {"ESC, pause, then bracket and letter", {"\x1b", "[A"}, {kEsc, Key("["), Key("A")}},
        {"ESC twice, pause, then an arrow", {"\x1b\x1b", "\x1b[A"}, {kEsc, kEsc, kUp}},
        {"cut-off sequence dropped at the pause", {"\x1b[1;", "x"}, {Key("x")}},
        {"cut-off mouse report dropped at the pause", {"\x1b[<0;1", "x"}, {Key("x")}},
        {"ESC [ broken by Enter", {"\x1b[\r"}, {kEnter}},
        {"longer sequence broken by Enter", {"\x1b[1;5\r\x1b[[\r"}, {kEnter, kEnter}},
        {"ESC inside a sequence starts a new one", {"\x1b[1\x1b[B"}, {kDown}},
        {"overlong junk skipped to its final byte",
         {"\x1b[" + std::string(200, '1') + "~q"},
         {Key("q")}},
        {"overlong junk ended by the pause", {"\x1b[" + std::string(200, ';'), "7"}, {Key("7")}},
    });
}

// urxvt and st send Alt as ESC before the key: the Alt forms are ignored as xterm's own Alt
// forms (ESC [ 1 ; 3 A) are, never read as Esc and a key.
TEST(InputDecoder, EscAtOnceBeforeAKeyIsThatKeyWithAlt) {
    // Only the ESC right before the key is its Alt. In ESC ESC x the first is a real Esc and the
    // second goes with the x, leaving one Esc; ESC ESC [ A is wholly Alt and an arrow, leaving
    // nothing. Alt-[ and Alt-O look like the start of longer sequences, so they stay open until
    // the pause.
    Check({
        {"Alt and a letter", {"\x1bx"}, {}},
        {"Alt and Enter, Backspace, Tab", {"\x1b\r\x1b\x7f\x1b\t"}, {}},
        {"Alt and a UTF-8 character", {"\x1b\xc3\xa9"}, {}},
        {"Alt and an arrow, urxvt's way", {"\x1b\x1b[A"}, {}},
        {"Alt and an arrow, xterm's way", {"\x1b[1;3A"}, {}},
        {"Alt-[ and Alt-O at the pause", {"\x1b[", "\x1bO"}, {}, false},
        {"Esc, then Alt and a letter", {"\x1b\x1bx"}, {kEsc}},
        {"the keys after it count", {"\x1bxy\x1b[B"}, {Key("y"), kDown}},
        {"a cut-short character drops its Alt", {"\x1b\xc3z"}, {Key("z")}},
    });
}

// tmux and screen hold an Esc for a while and pass it on alone; a key the user pressed after
// it then follows a moment later. That moment (ShortPause) parts the two.
TEST(InputDecoder, AShortPauseAfterEscMakesItALoneEsc) {
    const struct {
        const char* name;
        std::string before, after;  // a short pause between the two
        std::vector<InputEvent> expected;
    } cases[] = {
        {"Esc, then Enter", "\x1b", "\r", {kEsc, kEnter}},
        {"Esc, then a letter", "\x1b", "x", {kEsc, Key("x")}},
        {"Esc, then Esc", "\x1b", "\x1b", {kEsc, kEsc}},
        {"Esc, then Alt and a letter", "\x1b", "\x1bx", {kEsc}},
        {"an arrow over a slow link", "\x1b", "[B", {kDown}},
        {"a pause inside a sequence", "\x1b[1;", "2H", {kHome}},
        {"Alt and an arrow over a slow link", "\x1b\x1b", "[A", {}},
        {"Esc twice, then a letter", "\x1b\x1b", "x", {kEsc, kEsc, Key("x")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new decoder for each case, so that nothing held by one can complete a sequence in the
        // next.
        InputDecoder decoder;
        decoder.Feed(c.before);
        // Unlike Timeout, this does not decide the Esc by itself; the bytes that follow do. After
        // it "[B" still completes the Down arrow, whereas an x, which without the pause would be
        // Alt-x and ignored, now gives Esc and x.
        decoder.ShortPause();
        decoder.Feed(c.after);
        // Settles what the second part leaves open, such as the lone ESC of "Esc, then Esc".
        decoder.Timeout();
        std::vector<InputEvent> got = Drain(decoder);
        EXPECT_EQ(got, c.expected)
            << "got " << Describe(got) << "\nwanted " << Describe(c.expected);
    }
}

// Shift with the cursor and editing keys is the key, as on the PC; any other modifier leaves
// the key unbound, so it is ignored rather than taken for the plain key.
TEST(InputDecoder, ModifiedKeysComeOnlyAsTheTableBindsThem) {
    // In xterm's forms the modifier is 1 plus a bit for each key held: 2 is Shift, 3 Alt, 5 Ctrl,
    // 9 Meta. Thus 6 is Shift with Ctrl and is ignored, although Shift alone is accepted. rxvt
    // marks Shift with a lower-case letter or a dollar sign instead. The dollar is not a usual
    // final byte, so it has to end the sequence by itself, or the x after ESC [ 7 $ would be
    // swallowed as its end.
    Check({
        {"xterm Shift forms", {"\x1b[1;2H\x1b[3;2~\x1b[1;2D"}, {kHome, kDel, kLeft}},
        {"xterm Ctrl, Alt and Meta forms ignored",
         {"\x1b[1;5A\x1b[1;5F\x1b[3;5~\x1b[1;3C\x1b[1;9B\x1b[1;6D"},
         {}},
        {"modified function keys ignored", {"\x1bO5P\x1b[1;2P\x1b[15;5~\x1bO2Q"}, {}},
        {"rxvt Shift forms", {"\x1b[a\x1b[d\x1b[7$\x1b[3$"}, {kUp, kLeft, kHome, kDel}},
        {"rxvt Ctrl forms ignored", {"\x1bOa\x1bOc\x1b[8^\x1b[7@"}, {}},
        {"modifier 1 is none", {"\x1b[1;1A"}, {kUp}},
        {"malformed modifiers swallowed", {"\x1b[1;0A\x1b[1;2;3A\x1b[;5Ax"}, {Key("x")}},
        {"modifyOtherKeys' Ctrl-a ignored", {"\x1b[27;5;97~"}, {}},
        {"rxvt's dollar ends the sequence", {"\x1b[7$x"}, {kHome, Key("x")}},
    });
}

// The keypad with NumLock off, in the numeric keypad mode the program leaves it in: each
// terminal's movement keys, st's editing functions among them.
TEST(InputDecoder, KeypadMovementOfEachTerminal) {
    // The final letter alone does not name the key: ESC [ P is st's Del, while ESC O P is F1. st's
    // last sequence, ESC [ E, has no event in the expected list, so it must be swallowed.
    Check({
        {"xterm",
         {"\x1bOH\x1b[3~\x1bOF\x1bOD\x1b[2~\r"},
         {kHome, kDel, kEnd, kLeft, Ext(kScanIns), kEnter}},
        {"urxvt",
         {"\x1b[7~\x1b[3~\x1b[8~\x1bOD\x1b[5~"},
         {kHome, kDel, kEnd, kLeft, Ext(kScanPgUp)}},
        {"st", {"\x1b[1~\x1b[P\x1b[4~\x1b[4h\x1b[E"}, {kHome, kDel, kEnd, Ext(kScanIns)}},
    });
}

// Bracketed paste: text, never keys, however it is cut into reads and pauses.
TEST(InputDecoder, PastesComeAsText) {
    const std::string begin = "\x1b[200~", end = "\x1b[201~";
    auto paste = [](const std::string& text) { return InputEvent::Paste(text); };
    // Control codes are removed from pasted text and the rest stays, so a pasted ESC [ A leaves
    // "[A" and moves nothing. A pause hands over the text so far without ending the paste, and the
    // start of an end marker outlives it: ESC [ 2 0, a pause and 1 ~ still close the paste, so the
    // c is a key. A lone Esc is the way out when the marker never comes; the Enter after it is
    // then a key, not a space.
    Check({
        {"lines become spaces, CRLF one",
         {"a" + begin + "Doom\r\nid\rSoft\nware\tx" + end + "b"},
         {Key("a"), paste("Doom id Soft ware x"), Key("b")}},
        {"keys and sequences inside are text",
         {begin + "\x1b[A\x1b\x7f\x01q" + end},
         {paste("[Aq")}},
        {"UTF-8 to code page 437", {begin + "déjà€" + end}, {paste("d\x82j\x85")}},
        {"a pause delivers what came so far",
         {begin + "one\r", "two" + end},
         {paste("one "), paste("two")}},
        {"the end marker split by a pause", {begin + "ab\x1b[20", "1~c"}, {paste("ab"), Key("c")}},
        {"a near end marker is text", {begin + "\x1b[202~" + end}, {paste("[202~")}},
        {"an empty paste is nothing", {begin + end}, {}},
        {"a lone Esc ends a paste whose end never came",
         {begin + "lost", "\x1b", "\r"},
         {paste("lost"), kEsc, kEnter}},
        {"a paste open at the end waits", {begin + "x"}, {paste("x")}, false},
    });
    InputDecoder decoder;
    // Three times the limit, followed by the end marker: the first event has to stop at exactly
    // kMaxPaste, and the marker must still be noticed after all the surplus text.
    decoder.Feed(begin + std::string(3 * InputDecoder::kMaxPaste, 'x') + end);
    std::optional<InputEvent> big = decoder.Next();
    // This has to stop the test on failure, since the next check reads through the optional.
    ASSERT_TRUE(big.has_value());
    EXPECT_EQ(big->key.size(), InputDecoder::kMaxPaste);
    EXPECT_FALSE(decoder.Pasting());
}

TEST(InputDecoder, MouseReports) {
    // Builds an X10 report, in which button code, column and row are one byte each, raised by 32.
    // A position can therefore be at most 223 before it no longer fits the byte.
    auto x10 = [](int b, int x, int y) {
        return "\x1b[M"s + static_cast<char>(32 + b) + static_cast<char>(32 + x) +
               static_cast<char>(32 + y);
    };
    // SGR ends a press with M and a release with m, and adds 32 to the code for motion, so 35 is
    // motion with no button and 34 motion with the right one. An X10 release is code 3 and names
    // no button, so the decoder has to remember the press: right down and then 3 gives a release
    // of button 1. A huge column is capped at 1048576, which is 1048575 counted from 0. In the raw
    // row the column byte is itself an ESC; it must be consumed as data, not start a sequence.
    Check({
        {"SGR left click, from 1 to from 0",
         {"\x1b[<0;10;5M\x1b[<0;10;5m"},
         {Mouse(9, 4, Kind::Press, 0), Mouse(9, 4, Kind::Release, 0)}},
        {"SGR right and middle swap numbers",
         {"\x1b[<2;1;1M\x1b[<1;80;25M\x1b[<2;1;1m"},
         {Mouse(0, 0, Kind::Press, 1), Mouse(79, 24, Kind::Press, 2),
          Mouse(0, 0, Kind::Release, 1)}},
        {"SGR motion with and without a button",
         {"\x1b[<35;3;4M\x1b[<32;3;5M\x1b[<34;3;6M"},
         {Mouse(2, 3, Kind::Motion, -1), Mouse(2, 4, Kind::Motion, 0),
          Mouse(2, 5, Kind::Motion, 1)}},
        {"urxvt's motion, SGR and X10",
         {"\x1b[<31;15;8M\x1b[<3;2;2M" + x10(31, 16, 9)},
         {Mouse(14, 7, Kind::Motion, -1), Mouse(1, 1, Kind::Motion, -1),
          Mouse(15, 8, Kind::Motion, -1)}},
        {"SGR with modifier keys",
         {"\x1b[<16;2;2M\x1b[<4;2;2m"},
         {Mouse(1, 1, Kind::Press, 0), Mouse(1, 1, Kind::Release, 0)}},
        {"SGR wheel and extra buttons dropped", {"\x1b[<64;2;2M\x1b[<65;2;2M\x1b[<128;2;2M"}, {}},
        {"SGR malformed reports dropped",
         {"\x1b[<0;0;5M\x1b[<0;5M\x1b[<0;1;2;3M\x1b[<;1;1M\x1b[<0;1;1xa"},
         {Key("a")}},
        {"SGR far coordinates kept", {"\x1b[<0;300;100M"}, {Mouse(299, 99, Kind::Press, 0)}},
        {"SGR huge coordinates saturate",
         {"\x1b[<0;999999999999;1M"},
         {Mouse((1 << 20) - 1, 0, Kind::Press, 0)}},
        {"X10 left click",
         {x10(0, 10, 5) + x10(3, 11, 5)},
         {Mouse(9, 4, Kind::Press, 0), Mouse(10, 4, Kind::Release, 0)}},
        {"X10 right and middle",
         {x10(2, 1, 1) + x10(3, 1, 1) + x10(1, 2, 2)},
         {Mouse(0, 0, Kind::Press, 1), Mouse(0, 0, Kind::Release, 1), Mouse(1, 1, Kind::Press, 2)}},
        {"X10 motion",
         {x10(35, 4, 4) + x10(32, 5, 4)},
         {Mouse(3, 3, Kind::Motion, -1), Mouse(4, 3, Kind::Motion, 0)}},
        {"X10 release with nothing pressed dropped",
         {x10(3, 1, 1) + x10(0, 1, 1) + x10(3, 1, 1) + x10(3, 1, 1)},
         {Mouse(0, 0, Kind::Press, 0), Mouse(0, 0, Kind::Release, 0)}},
        {"X10 wheel dropped", {x10(64, 1, 1) + x10(65, 1, 1)}, {}},
        {"X10 data bytes are raw",
         {x10(0, 0x1b - 32, 1) + x10(0, 200, 100) + "c"},
         {Mouse(199, 99, Kind::Press, 0), Key("c")}},
    });
}

TEST(InputDecoder, TerminfoEntriesComeOnTopOfTheDefaults) {
    const std::vector<InputDecoder::KeyBinding> extra = {
        {"\x1b[99~", ExtendedKey(60)},
        {"\x1bOP", ExtendedKey(61)},  // wins over the built-in F1
        {"\x08", keys::kLeft},        // a terminal whose Left is ^H
        {"\x1bx", ExtendedKey(62)},
        {"\x1bxy", ExtendedKey(63)},
        // ignored: keys the decoder never produces, bytes that are not a sequence
        {"\x1b[A", "ab"},
        {"\x1b[B", "\0\x01"s},
        {"qq", keys::kUp},
        {"\x1b", keys::kUp},
        {"\x1b[", keys::kUp},
        {"a", keys::kUp},
    };
    // The longer entry has the first claim, so ESC x stays open until it is known whether a y
    // follows: a z or the pause gives 62, a y gives 63. The binding also beats the rule that ESC
    // before a letter is Alt. Rebinding ^H leaves DEL as Backspace, and the ignored entries must
    // not disturb the plain a, the lone Esc or the arrows.
    Check(
        {
            {"added", {"\x1b[99~"}, {Ext(60)}},
            {"overriding", {"\x1bOP\x1b[11~"}, {Ext(61), kF1}},
            {"one control byte", {"\x08\x7f"}, {kLeft, kBackspace}},
            {"invalid entries ignored", {"\x1b[A\x1b[Ba\x1b"}, {kUp, kDown, Key("a"), kEsc}, false},
            {"longest entry", {"\x1bxy"}, {Ext(63)}},
            {"shorter entry when the longer breaks off", {"\x1bxz"}, {Ext(62), Key("z")}},
            {"shorter entry at the pause", {"\x1bx"}, {Ext(62)}, false},
        },
        extra);
}

// The capabilities looked up in the terminal's entry come from the rows: the shifted keys the
// rows bind (Shift is the plain key on the PC), never a form a row leaves unbound, and the plain
// keys after them, Backspace's kbs last of all.
TEST(KeyTable, TerminfoLooksUpTheModifiedFormsTheRowsBind) {
    std::map<std::string, std::string> looked;
    const std::vector<TerminfoKey> all = TerminfoKeys();
    // A later row overwrites an earlier one with the same capability, and the map loses the order,
    // so the order checks below go back to the vector.
    for (const TerminfoKey& key : all) looked[key.capability] = key.key;
    // In terminfo kri and kind are the scroll keys, which stand for Shift with Up and Down; the
    // other capitalised names are the shifted forms of the keys they resemble.
    const std::map<std::string, std::string> shifted = {
        {"kHOM", keys::kHome}, {"kri", keys::kUp},  {"kLFT", keys::kLeft}, {"kEND", keys::kEnd},
        {"kind", keys::kDown}, {"kDC", keys::kDel}, {"kRIT", keys::kRight}};
    for (const auto& [capability, key] : shifted) {
        // Has to come before the lookup below and stop the test, because indexing the map with a
        // missing name would add an empty entry.
        ASSERT_TRUE(looked.count(capability)) << capability;
        EXPECT_EQ(looked[capability], key) << capability;
    }
    // The ending 5 stands for Ctrl and 3 for Alt, the forms that no row binds.
    for (const char* unbound : {"kLFT5", "kLFT3", "kHOM5", "kUP3", "kDN5", "kf13"})
        EXPECT_FALSE(looked.count(unbound)) << unbound;
    EXPECT_EQ(looked["kcub1"], keys::kLeft);
    // Needed before back(), which is undefined on an empty vector.
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().capability, "kbs");
    // Every modified form comes before every plain key, so that the plain keys win.
    const auto firstPlain = std::find_if(
        all.begin(), all.end(), [](const TerminfoKey& k) { return k.capability == "kf1"; });
    // kf1 marks where the plain keys begin, so moving its row means choosing a new mark here.
    for (auto at = firstPlain; at != all.end(); ++at) EXPECT_FALSE(shifted.count(at->capability));
}

TEST(InputDecoder, ClearForgetsHeldBytesAndQueuedEvents) {
    InputDecoder decoder;
    // Leaves two finished events in the queue and an unfinished sequence held, the two things
    // Clear has to forget.
    decoder.Feed("ab\x1b[1");
    decoder.Clear();
    EXPECT_FALSE(decoder.Incomplete());
    // Had the held ESC [ 1 survived, this byte would complete it as Home; had the queue survived,
    // a and b would come out first.
    decoder.Feed("~");
    EXPECT_EQ(Drain(decoder), std::vector<InputEvent>{Key("~")});
}

// Whatever arrives, only the documented key strings and sane mouse reports come out, and a
// pause always leaves nothing held.
TEST(InputDecoder, JunkNeverYieldsAnythingOutsideTheKeySet) {
    std::set<std::string> allowed;
    for (int c = 1; c < 256; ++c) {
        // LF and DEL are left out because they must arrive as Enter and Backspace, never as
        // themselves. NUL is left out by starting the loop at 1.
        if (c != '\n' && c != 0x7f) allowed.insert(std::string(1, static_cast<char>(c)));
    }
    // Plain numbers, so the list does not follow the key table: a scan code newly bound there must
    // be added here as well.
    for (int scan : {59, 60, 61, 62, 63, 64, 65, 66, 67, 68,  71,
                     72, 73, 75, 77, 79, 80, 81, 82, 83, 133, 134}) {
        allowed.insert(ExtendedKey(static_cast<std::uint8_t>(scan)));
    }
    // Repeating ESC, [, O, < and ; makes them likelier to be drawn, so that many chunks come near
    // to real sequences instead of being plain noise.
    const std::string alphabet = "\x1b\x1b\x1b[[[OOO<<;;;0123456789MmA~\r\x7f\xc3\xa9\xe2\x80 x";
    // The fixed seed makes each run draw the same bytes, so a failure can be repeated.
    std::mt19937 random(20240601);
    // One decoder serves all rounds, so a sequence or a paste begun in one chunk can go on in the
    // next.
    InputDecoder decoder;
    int events = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string chunk;
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) {
            // About one byte in four can have any value at all, which brings in control codes and
            // broken UTF-8 that the alphabet lacks.
            chunk += random() % 4 == 0 ? static_cast<char>(random() % 256)
                                       : alphabet[random() % alphabet.size()];
        }
        decoder.Feed(chunk);
        // Only about every third round pauses, and only then is nothing allowed to be held;
        // otherwise the remaining bytes run into the next chunk. The bytes behind a failure may
        // therefore begin before the chunk shown in its message.
        if (random() % 3 == 0) {
            decoder.Timeout();
            ASSERT_FALSE(decoder.Incomplete());
        }
        while (auto e = decoder.Next()) {
            ++events;
            if (e->type == InputEvent::Type::Key) {
                ASSERT_TRUE(allowed.count(e->key))
                    << Printable(e->key) << " after " << Printable(chunk);
            } else if (e->type == InputEvent::Type::Paste) {
                // Compared as unsigned bytes, so accented characters above 0x7f pass and only
                // control codes fail.
                for (unsigned char c : e->key) ASSERT_GE(c, 0x20) << Printable(e->key);
            } else if (e->type == InputEvent::Type::Shown) {
                continue;
            } else {
                ASSERT_EQ(e->type, InputEvent::Type::Mouse);
                EXPECT_GE(e->mouse.column, 0);
                EXPECT_GE(e->mouse.row, 0);
                // Only motion may come without a button; a press or release has to name one.
                EXPECT_GE(e->mouse.button, e->mouse.kind == Kind::Motion ? -1 : 0);
                EXPECT_LE(e->mouse.button, 2);
            }
        }
    }
    // Without this a decoder that yields nothing would pass every check in the loop.
    EXPECT_GT(events, 0);
}

}  // namespace
}  // namespace tally

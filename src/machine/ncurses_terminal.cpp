// SPDX-License-Identifier: MIT
#include "machine/ncurses_terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "machine/cp437.h"
#include "machine/escape_wait.h"
#include "machine/key_codes.h"
#include "machine/key_table.h"
#include "machine/monochrome.h"
#include "machine/service_error.h"
#include "machine/terminfo_without_repeat.h"

namespace tally {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Bytes that come closer together than this belong to one keystroke (ESC and a key: Alt).
constexpr auto kAtOnce = std::chrono::milliseconds(10);

// Any-motion tracking in the SGR form, which has no coordinate limit.
constexpr const char* kMouseOn = "\x1b[?1003h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1003l\x1b[?1006l";

// PC colour numbers 0 to 7 as curses colours; 8 to 15 are the same plus 8.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Signal handlers can only leave a note; ReadEvent acts on it between two steps of the program.
volatile std::sig_atomic_t gEndSignal = 0;
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gStopRequested = 0;
volatile std::sig_atomic_t gContinued = 0;

void OnEndSignal(int signal) {
    gEndSignal = signal;
}
void OnResize(int) {
    gResized = 1;
}
void OnStop(int) {
    gStopRequested = 1;
}
void OnContinue(int) {
    gContinued = 1;
}

// Every signal whose default is to end the program without a fault of its own is caught, so
// that the terminal is put back first: Ctrl-\ (SIGQUIT), the user signals, the timers and the
// resource limits as well as TERM, HUP and INT.
constexpr int kHandledSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                                   SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL,
                                   SIGPWR,  SIGWINCH,  SIGTSTP, SIGCONT};
struct sigaction gPreviousActions[std::size(kHandledSignals)];

void Install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a signal must wake the wait in ppoll
    sigaction(signal, &action, nullptr);
}

// A fault (SIGSEGV and its kind) cannot wait for a note to be read: its handler puts the
// terminal back itself, with only a write and a tcsetattr prepared at the start, then lets the
// signal go on to what handled it before (the default, or a sanitizer's report).
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
struct sigaction gPreviousFaultActions[std::size(kFaultSignals)];
termios gShellModes{};
volatile std::sig_atomic_t gTerminalHeld = 0;  // the program's modes and screen are on it
char gFaultReset[512];
std::size_t gFaultResetLength = 0;

void OnFault(int signal) {
    if (gTerminalHeld != 0) {
        gTerminalHeld = 0;
        [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, gFaultReset, gFaultResetLength);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &gShellModes);
    }
    for (std::size_t i = 0; i < std::size(kFaultSignals); ++i) {
        if (kFaultSignals[i] == signal) sigaction(signal, &gPreviousFaultActions[i], nullptr);
    }
    ::raise(signal);  // delivered once this handler returns; a fault comes again by itself
}

sigset_t HandledSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kHandledSignals) sigaddset(&set, signal);
    return set;
}

// Line drawing for locales that cannot show the Unicode glyphs: the double lines become single.
// Each code's character in the VT100's special graphics set, and the plain ASCII drawn where
// the terminal has no such character. The board ('h', the light shade) is no VT100 character:
// a real VT100 and those that follow it (tmux, screen, xterm's own set) draw a newline sign
// there, so only the Linux console, whose board it is, gets it (SetUpGlyphs).
struct LineGlyph {
    char vt100;  // 0: none
    char ascii;
};
// clang-format off
LineGlyph LineDrawing(std::uint8_t code) {
    switch (code) {
        case 179: case 186: return {'x', '|'};
        case 196: case 205: return {'q', '-'};
        case 180: case 181: case 182: case 185: return {'u', '+'};
        case 195: case 198: case 199: case 204: return {'t', '+'};
        case 193: case 202: case 207: case 208: return {'v', '+'};
        case 194: case 203: case 209: case 210: return {'w', '+'};
        case 197: case 206: case 215: case 216: return {'n', '+'};
        case 183: case 184: case 187: case 191: return {'k', '+'};
        case 188: case 189: case 190: case 217: return {'j', '+'};
        case 192: case 200: case 211: case 212: return {'m', '+'};
        case 201: case 213: case 214: case 218: return {'l', '+'};
        case 177: case 178: return {'a', ':'};
        // The light shade of the shadows must not look like the medium one of the background:
        // a blank where there is no board.
        case 176: return {'h', ' '};
        case 219: case 220: case 221: case 222: case 223: return {0, '#'};
        case 24: return {0, '^'};
        case 25: return {0, 'v'};
        case 26: return {0, '>'};
        case 27: return {0, '<'};
        case 156: return {'}', 'f'};
        case 227: return {'{', '*'};
        case 241: return {'g', '#'};
        case 242: return {'z', '>'};
        case 243: return {'y', '<'};
        case 248: return {'f', '\''};
        case 254: return {'~', 'o'};
        default: return {0, 0};
    }
}
// clang-format on

bool HasString(const char* capability) {
    const char* value = tigetstr(capability);
    return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

// Whether the terminal's alternate character set draws that VT100 character as the VT100 does:
// its acsc pairs it with itself. rxvt-unicode and st pair some with other characters (the
// board with 'F'), which they then draw as those letters.
bool HasAlternateChar(char vt100) {
    if (!HasString("acsc")) return false;
    const std::string_view pairs = tigetstr("acsc");
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs[i] == vt100) return pairs[i + 1] == vt100;
    }
    return false;
}

// Whether the output is the Linux console itself, not a terminal that only calls itself so.
bool OnLinuxConsole() {
    char type = 0;
    return ::ioctl(STDOUT_FILENO, KDGKBTYPE, &type) == 0;
}

bool TermStartsWith(const char* prefix) {
    const char* term = std::getenv("TERM");
    return term != nullptr && std::string_view(term).starts_with(prefix);
}

bool TermIs(const char* name) {
    const char* term = std::getenv("TERM");
    return term != nullptr && std::string_view(term) == name;
}

bool EnvironmentHas(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Refuses a terminal the screen cannot be drawn on: one that cannot move its cursor (dumb, a
// printing terminal) would get every row on one line. Says whether its entry has rep.
bool RequireCursorAddressing() {
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return false;  // newterm says why
    const bool addressable = HasString("cup");
    const bool repeats = HasString("rep");
    del_curterm(cur_term);
    if (!addressable) {
        const char* term = std::getenv("TERM");
        throw ServiceError(std::string("Cannot drive the terminal type \"") + (term ? term : "") +
                           "\": it cannot move the cursor");
    }
    return repeats;
}

// Whether the terminal does what rep asks. xterm does, and tmux; xterm-256color is also what
// users set inside screen and urxvt, which do not. xterm is known by the variable it sets,
// screen and tmux by theirs.
bool TerminalRepeats() {
    return (EnvironmentHas("XTERM_VERSION") || EnvironmentHas("TMUX")) && !EnvironmentHas("STY");
}

// newterm, with the terminal's entry less rep where the terminal would not do it. In a UTF-8
// locale curses never repeats a character, and the copy (some milliseconds) is left out.
SCREEN* NewTerm(bool entryRepeats) {
    const char* term = std::getenv("TERM");
    const bool utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
    const std::string directory =
        entryRepeats && !utf8 && !TerminalRepeats() && term ? WriteEntryWithoutRepeat(term) : "";
    if (directory.empty()) return newterm(nullptr, stdout, stdin);
    const char* previous = std::getenv("TERMINFO");
    const std::string before = previous ? previous : "";
    ::setenv("TERMINFO", directory.c_str(), 1);
    SCREEN* made = newterm(nullptr, stdout, stdin);
    // Read once and kept in memory: the copy goes, and a child gets the TERMINFO it would have.
    if (previous) {
        ::setenv("TERMINFO", before.c_str(), 1);
    } else {
        ::unsetenv("TERMINFO");
    }
    RemoveEntryDirectory(directory);
    return made != nullptr ? made : newterm(nullptr, stdout, stdin);
}

}  // namespace

NcursesTerminal::NcursesTerminal(bool mouseWanted) {
    std::setlocale(LC_ALL, "");
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        throw ServiceError("Standard input and output must be a terminal");
    }

    // ncurses puts in its own handlers when it starts; the ones from before it are put back.
    for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) {
        sigaction(kHandledSignals[i], nullptr, &gPreviousActions[i]);
    }
    const bool shellModesKept = ::tcgetattr(STDIN_FILENO, &gShellModes) == 0;
    screen_ = NewTerm(RequireCursorAddressing());
    if (screen_ == nullptr) {
        const char* term = std::getenv("TERM");
        throw ServiceError(std::string("Cannot drive the terminal type \"") + (term ? term : "") +
                           "\"");
    }
    set_term(screen_);
    active_ = true;
    cbreak();  // keeps ISIG: Ctrl-C still raises SIGINT
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    typeahead(-1);  // input is read here, not by ncurses: never cut an update short for it
    SetUpColors();
    SetUpGlyphs();
    canHideCursor_ = HasString("civis");
    SetUpCursorStyle();
    SetUpModes();

    // The terminal's own sequences for the keys of the key table, in its order.
    std::vector<InputDecoder::KeyBinding> bindings;
    for (const KeyRow& row : KeyTable()) {
        if (row.terminfo == nullptr || !HasString(row.terminfo)) continue;
        bindings.push_back({tigetstr(row.terminfo), row.Key()});
    }
    decoder_ = InputDecoder(bindings);
    escapeWait_ = EscapeWait(std::getenv("ESCDELAY"));

    mouseAvailable_ =
        mouseWanted && (HasString("kmous") || TermStartsWith("xterm") || TermStartsWith("screen") ||
                        TermStartsWith("tmux") || TermStartsWith("rxvt"));
    MouseReporting(true);
    ProgramModes(true);

    gEndSignal = 0;
    gResized = 0;
    gStopRequested = 0;
    for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) {
        // A signal ignored from the start (nohup, a background job) stays ignored.
        if (gPreviousActions[i].sa_handler == SIG_IGN) continue;
        const int signal = kHandledSignals[i];
        Install(signal, signal == SIGWINCH  ? OnResize
                        : signal == SIGTSTP ? OnStop
                        : signal == SIGCONT ? OnContinue
                                            : OnEndSignal);
    }
    TakeOverSuspendKey();
    if (shellModesKept) ArmFaultRestore();
}

// What OnFault writes: the terminal's own modes off, the normal screen and cursor back.
void NcursesTerminal::ArmFaultRestore() {
    std::string reset = std::string(kMouseOff) + modesOff_;
    for (const char* capability : {"sgr0", "cnorm", "rmcup"})
        if (HasString(capability)) reset += tigetstr(capability);
    if (reset.size() > sizeof gFaultReset) return;
    std::memcpy(gFaultReset, reset.data(), reset.size());
    gFaultResetLength = reset.size();
    for (std::size_t i = 0; i < std::size(kFaultSignals); ++i) {
        sigaction(kFaultSignals[i], nullptr, &gPreviousFaultActions[i]);
        if (gPreviousFaultActions[i].sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnFault;
        sigemptyset(&action.sa_mask);
        sigaction(kFaultSignals[i], &action, nullptr);
    }
    faultRestoreArmed_ = true;
    gTerminalHeld = 1;
}

NcursesTerminal::~NcursesTerminal() {
    Restore();
    for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) {
        sigaction(kHandledSignals[i], &gPreviousActions[i], nullptr);
    }
    if (faultRestoreArmed_) {
        for (std::size_t i = 0; i < std::size(kFaultSignals); ++i)
            sigaction(kFaultSignals[i], &gPreviousFaultActions[i], nullptr);
    }
    if (screen_) delscreen(screen_);
}

void NcursesTerminal::SetUpColors() {
    colorMode_ = ColorMode::Mono;
    if (EnvironmentHas("NO_COLOR")) return;
    if (!has_colors() || start_color() == ERR || COLORS < 8 || COLOR_PAIRS < 64) return;
    // Pair 0 painted white on black, not in the terminal's own default colours.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    if (COLORS >= 16 && COLOR_PAIRS >= 1 + 16 * 8) {
        colorMode_ = ColorMode::Sixteen;
        for (int fg = 0; fg < 16; ++fg) {
            for (int bg = 0; bg < 8; ++bg) {
                init_pair(static_cast<short>(1 + fg * 8 + bg),
                          static_cast<short>(kCursesColor[fg & 7] + (fg & 8)), kCursesColor[bg]);
            }
        }
        return;
    }
    // Bright foregrounds are bold, so every foreground needs all eight backgrounds, the same
    // colour included (grey on black is bold black on black): 64 pairs, pair 0 among them when
    // there is no 64th free one.
    colorMode_ = ColorMode::Eight;
    pairZeroUsed_ = COLOR_PAIRS < 65;
    for (int fg = 0; fg < 8; ++fg) {
        for (int bg = 0; bg < 8; ++bg) {
            const short pair = PairFor(fg, bg);
            if (pair != 0) init_pair(pair, kCursesColor[fg], kCursesColor[bg]);
        }
    }
}

short NcursesTerminal::PairFor(int fg, int bg) const {
    const int index = fg * 8 + bg;
    if (!pairZeroUsed_) return static_cast<short>(index + 1);
    constexpr int kWhiteOnBlack = 7 * 8 + 0;
    if (index == kWhiteOnBlack) return 0;
    return static_cast<short>(index < kWhiteOnBlack ? index + 1 : index);
}

void NcursesTerminal::SetUpGlyphs() {
    const bool consoleBoard = OnLinuxConsole() && TermStartsWith("linux");
    for (int code = 0; code < 256; ++code) {
        const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(code));
        glyphs_[code] = U'?';
        alternate_[code] = false;
        if (::wcwidth(static_cast<wchar_t>(glyph)) == 1) {
            glyphs_[code] = glyph;
            continue;
        }
        const LineGlyph line = LineDrawing(static_cast<std::uint8_t>(code));
        if (line.ascii == 0) continue;
        const bool drawn = line.vt100 != 0 && (line.vt100 != 'h' || consoleBoard) &&
                           HasString("smacs") && HasAlternateChar(line.vt100);
        glyphs_[code] = static_cast<char32_t>(drawn ? line.vt100 : line.ascii);
        alternate_[code] = drawn;
    }
}

void NcursesTerminal::DrawRow(const Screen& screen, int row) {
    cchar_t line[kColumns];
    for (int column = 0; column < kColumns; ++column) {
        const Cell& cell = screen.At(row, column + 1);
        // Colour numbers out of range (a colour file can hold anything) are folded in.
        const int fg = cell.fg & 15;
        const int bg = cell.bg & 7;
        std::uint8_t code = cell.ch;
        attr_t attrs = A_NORMAL;
        short pair = 0;
        switch (colorMode_) {
            case ColorMode::Sixteen:
                pair = static_cast<short>(1 + fg * 8 + bg);
                break;
            case ColorMode::Eight:
                pair = PairFor(fg & 7, bg);
                if (fg >= 8) attrs |= A_BOLD;
                break;
            case ColorMode::Mono: {
                const MonochromeLook look = LookWithoutColors(cell, screen.colorRoles());
                if (look.bold) attrs |= A_BOLD;
                if (look.reverse) attrs |= A_REVERSE;
                if (look.blank) code = ' ';
                break;
            }
        }
        if (alternate_[code]) attrs |= A_ALTCHARSET;
        const wchar_t text[2] = {static_cast<wchar_t>(glyphs_[code]), L'\0'};
        setcchar(&line[column], text, attrs, pair, nullptr);
    }
    mvadd_wchnstr(top_ + row - 1, left_, line, kColumns);
}

void NcursesTerminal::DrawNotice() {
    static const char* const kLines[] = {"The terminal is too small.",
                                         "Please make it at least 80 x 24."};
    erase();
    const int top = std::max(0, LINES / 2 - 1);
    for (int i = 0; i < 2; ++i) {
        const int length = static_cast<int>(std::strlen(kLines[i]));
        const int column = std::max(0, (COLS - length) / 2);
        mvaddnstr(top + i, column, kLines[i], COLS - column);
    }
    curs_set(0);
    cursorMode_ = 0;
    refresh();
    noticeOnTerminal_ = true;
}

void NcursesTerminal::Present(const Screen& screen) {
    if (!active_ || suspended_) return;
    if (LINES < 24 || COLS < kColumns) {
        if (!noticeOnTerminal_) DrawNotice();
        shown_ = screen;
        shownOnTerminal_ = false;
        return;
    }
    // A larger terminal shows the screen in its middle; at 24 rows the last row, which the
    // program always leaves blank, is not shown.
    const int rows = std::min(kRows, LINES);
    const int top = (LINES - rows) / 2, left = (COLS - kColumns) / 2;
    bool fresh = !shownOnTerminal_ || noticeOnTerminal_ || top != top_ || left != left_;
    // Without colours the roles decide how every cell looks.
    if (!fresh && colorMode_ == ColorMode::Mono)
        fresh = screen.colorRoles() != shown_->colorRoles();
    top_ = top;
    left_ = left;
    if (fresh) erase();  // also blanks what lies around 80 x 25 on a larger terminal
    noticeOnTerminal_ = false;
    bool changed = fresh;
    for (int row = 1; row <= rows; ++row) {
        bool same = !fresh;
        for (int column = 1; same && column <= kColumns; ++column) {
            same = screen.At(row, column) == shown_->At(row, column);
        }
        if (!same) {
            DrawRow(screen, row);
            changed = true;
        }
    }

    const Cursor& cursor = screen.cursor();
    const bool onScreen =
        cursor.row >= 1 && cursor.row <= rows && cursor.column >= 1 && cursor.column <= kColumns;
    // Scan lines 7 to 8 are the ordinary underline cursor; a taller one is the block.
    const int mode = !cursor.visible || !onScreen ? 0 : cursor.startLine < 6 ? 2 : 1;
    if (mode == 0 && !canHideCursor_) {
        // A terminal that cannot hide its cursor (vt100) gets it out of the way, in the corner.
        move(top_ + rows - 1, left_ + kColumns - 1);
    } else if (onScreen) {
        move(top_ + cursor.row - 1, left_ + cursor.column - 1);
    }
    const bool moved =
        fresh || cursor.row != shown_->cursor().row || cursor.column != shown_->cursor().column;
    if (mode != 0 && (moved || mode != cursorMode_)) changed = true;
    // Hidden before the drawing, shown after it, so that it never flickers across the screen.
    if (mode == 0 && cursorMode_ != 0) {
        if (!canHideCursor_) changed = true;  // the refresh parks it
        curs_set(0);
        cursorMode_ = 0;
    }
    if (changed) refresh();
    if (mode != 0 && mode != cursorMode_) {
        if (curs_set(mode) == ERR && mode == 2) curs_set(1);
        cursorMode_ = mode;
        CursorStyle(mode);
    }
    shown_ = screen;
    shownOnTerminal_ = true;
}

// How this terminal's cursor style is set: terminfo's Ss where it has one. rxvt-unicode and
// screen (which hands it on to the terminal it runs in) take the same sequence, DECSCUSR,
// although their terminfo leaves it out.
void NcursesTerminal::SetUpCursorStyle() {
    styleSet_.clear();
    styleReset_.clear();
    if (HasString("Ss")) {
        styleSet_ = tigetstr("Ss");
        if (HasString("Se")) styleReset_ = tigetstr("Se");
    } else if (TermStartsWith("rxvt-unicode") || TermStartsWith("screen") ||
               EnvironmentHas("STY")) {
        styleSet_ = "\x1b[%p1%d q";
        styleReset_ = "\x1b[2 q";  // the steady block, as xterm's own Se has it
    }
}

// The PC's cursor is an underline (or a block, for a tall one), blinking; a terminal whose
// style can be set gets that instead of its own. Sent after curs_set, whose cnorm may change
// the blinking.
void NcursesTerminal::CursorStyle(int mode) {
    if (styleSet_.empty()) return;
    const char* style = tiparm(styleSet_.c_str(), mode == 2 ? 1 : 3);
    if (style != nullptr) SendToTerminal(style);
    styleChanged_ = true;
}

// The terminal's own cursor style back, for a child process or the shell after the program.
void NcursesTerminal::TerminalCursorStyle() {
    if (!styleChanged_) return;
    SendToTerminal(styleReset_);
    styleChanged_ = false;
}

// The program's modes of the terminal, beyond the ones curses keeps: the cursor keys in the
// mode that terminfo's key strings are written for (the cursor part of smkx), the keypad left
// numeric, so that NumLock says whether its keys are digits or movement (smkx's keypad part,
// ESC =, would make them send the same codes either way), and pastes bracketed, so that pasted
// text is told from typing. Bracketed paste goes to terminals that list it and to the families
// known to take it; others ignore the private mode, which no VT100-like terminal prints.
void NcursesTerminal::SetUpModes() {
    std::string keypadOn = HasString("smkx") ? tigetstr("smkx") : "";
    for (std::size_t at; (at = keypadOn.find("\x1b=")) != std::string::npos;) {
        keypadOn.erase(at, 2);
    }
    modesOn_.clear();
    modesOff_.clear();
    if (!keypadOn.empty()) {
        modesOn_ += keypadOn;
        if (HasString("rmkx")) modesOff_ += tigetstr("rmkx");
    }
    const bool pasteKnown = TermStartsWith("xterm") || TermStartsWith("rxvt") ||
                            TermStartsWith("screen") || TermStartsWith("tmux") ||
                            TermStartsWith("st-") || TermIs("st");
    if (HasString("BE") && HasString("BD")) {
        modesOn_ += tigetstr("BE");
        modesOff_ += tigetstr("BD");
    } else if (pasteKnown) {
        modesOn_ += "\x1b[?2004h";
        modesOff_ += "\x1b[?2004l";
    }
}

void NcursesTerminal::ProgramModes(bool on) {
    if (on == programModes_) return;
    SendToTerminal(on ? modesOn_ : modesOff_);
    programModes_ = on;
}

void NcursesTerminal::SendToTerminal(std::string_view bytes) {
    // Straight to the terminal: ncurses holds nothing back between its updates, while putp
    // would leave the bytes in stdout's buffer until some later flush.
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void NcursesTerminal::FollowTerminalSize() {
    struct winsize size {};
    if ((::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ||
         ::ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0) &&
        size.ws_row > 0 && size.ws_col > 0 && (size.ws_row != LINES || size.ws_col != COLS)) {
        resize_term(size.ws_row, size.ws_col);
    }
    clearok(curscr, TRUE);
    shownOnTerminal_ = false;
    noticeOnTerminal_ = false;
}

void NcursesTerminal::MouseReporting(bool on) {
    if (!mouseAvailable_ || on == mouseOn_) return;
    SendToTerminal(on ? kMouseOn : kMouseOff);
    mouseOn_ = on;
}

std::optional<InputEvent> NcursesTerminal::ReadEvent(double timeoutSeconds, bool /*sleeping*/) {
    if (!active_) End(1);
    const bool forever = timeoutSeconds < 0;
    const auto deadline =
        forever ? SteadyClock::time_point::max()
                : SteadyClock::now() +
                      std::chrono::duration_cast<SteadyClock::duration>(
                          std::chrono::duration<double>(std::min(timeoutSeconds, 1e7)));
    const sigset_t handled = HandledSignalSet();
    bool lookedAtInput = false;
    for (;;) {
        // The signals stay blocked from the look at their flags until ppoll waits, so that
        // none can slip in between and leave the wait asleep.
        sigset_t waiting;
        sigprocmask(SIG_BLOCK, &handled, &waiting);
        auto unblock = [&] { sigprocmask(SIG_SETMASK, &waiting, nullptr); };
        if (gEndSignal != 0) {
            unblock();
            End(128 + gEndSignal);
        }
        if (gStopRequested != 0) {
            gStopRequested = 0;
            unblock();
            StopForJobControl();
            return InputEvent{InputEvent::Type::Resize, {}, {}};
        }
        if (gResized != 0) {
            gResized = 0;
            unblock();
            FollowTerminalSize();
            if (shown_) {
                const Screen again = *shown_;
                Present(again);
            }
            return InputEvent{InputEvent::Type::Resize, {}, {}};
        }
        if (std::optional<InputEvent> event = decoder_.Next()) {
            unblock();
            if (event->type == InputEvent::Type::Mouse) {
                // Positions count from the screen's corner, wherever it sits in the terminal.
                event->mouse.column -= left_;
                event->mouse.row -= top_;
            }
            return event;
        }
        const auto now = SteadyClock::now();
        auto until = deadline;
        if (decoder_.Incomplete()) {
            // A held sequence is settled before anything else, even past the caller's deadline.
            until = lastByte_ + escapeWait_;
            if (now >= until) {
                unblock();
                decoder_.Timeout();
                continue;
            }
            // A terminal sends one key's bytes in one write; a moment's gap after an ESC says
            // the next key is not Alt with it (tmux and screen pass a held Esc on late).
            if (!shortPauseTold_) {
                const auto moment = lastByte_ + kAtOnce;
                if (now >= moment) {
                    shortPauseTold_ = true;
                    decoder_.ShortPause();
                } else {
                    until = std::min(until, moment);
                }
            }
        } else if (!forever && now >= deadline) {
            // Past the deadline (at once, for a timeout of 0) the terminal is still looked at
            // once, so that a caller asking what has been typed meanwhile gets it.
            if (lookedAtInput) {
                unblock();
                return std::nullopt;
            }
            until = now;
        }
        lookedAtInput = true;
        timespec wait{};
        timespec* waitFor = nullptr;
        if (until != SteadyClock::time_point::max()) {
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - now);
            wait.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
            wait.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
            waitFor = &wait;
        }
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::ppoll(&input, 1, waitFor, &waiting);
        const int pollError = errno;
        unblock();
        if (ready < 0) {
            if (pollError == EINTR || pollError == EAGAIN) continue;
            End(1);
        }
        if (ready == 0) continue;
        char bytes[4096];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n > 0) {
            std::size_t size = static_cast<std::size_t>(n);
            if (DropSuspendKeys(bytes, size)) gStopRequested = 1;
            decoder_.Feed(std::string_view(bytes, size));
            lastByte_ = SteadyClock::now();
            shortPauseTold_ = false;
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        TerminalGone();
    }
}

// Ctrl-Z is taken from the terminal: left to it, the terminal stops the whole job at once, and
// a shell that started the program (sh -c 'tallybook; ...') stops with it, before the program
// has put the terminal back. The job control shell then takes the terminal, says "Stopped" and
// shows its prompt on the program's screen, and the program, leaving that screen a moment
// later, takes the prompt away with it: the user sees no stop and no prompt. Read as a key
// instead, Ctrl-Z stops the program only once the terminal is the shell's again.
void NcursesTerminal::TakeOverSuspendKey() {
    for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) {
        // Where stopping was turned off before the program, there is nothing to take over.
        if (kHandledSignals[i] == SIGTSTP && gPreviousActions[i].sa_handler == SIG_IGN) return;
    }
    termios modes{};
    if (::tcgetattr(STDIN_FILENO, &modes) != 0 || modes.c_cc[VSUSP] == _POSIX_VDISABLE) return;
    const int key = modes.c_cc[VSUSP];
    modes.c_cc[VSUSP] = _POSIX_VDISABLE;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &modes) != 0) return;
    suspendByte_ = key;
    def_prog_mode();  // the program's modes, put back by every Resume; endwin restores the key
}

// Takes the suspend characters out of what was read; whether there was one.
bool NcursesTerminal::DropSuspendKeys(char* bytes, std::size_t& size) const {
    if (suspendByte_ < 0) return false;
    const char key = static_cast<char>(suspendByte_);
    char* end = std::remove(bytes, bytes + size, key);
    const bool found = end != bytes + size;
    size = static_cast<std::size_t>(end - bytes);
    return found;
}

// The whole process group stops, as full-screen programs do it: started from a script
// (sh -c 'tallybook; ...'), the shell that waits for the program must stop with it, or the job
// control shell would see a job that runs while the program sleeps, and never continue it.
void NcursesTerminal::StopForJobControl() {
    gContinued = 0;
    // If the shell took the terminal back before it was restored, restoring it stopped the
    // group already (SIGTTOU), and fg has continued it: no second stop.
    LendTerminal(false);
    if (gContinued == 0) {
        struct sigaction standard {
        }, ours{};
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        sigaction(SIGTSTP, &standard, &ours);
        ::kill(0, SIGTSTP);  // stops here until the shell continues the group
        sigaction(SIGTSTP, &ours, nullptr);
    }
    Resume();
    if (shown_) {
        const Screen again = *shown_;
        Present(again);
    }
}

void NcursesTerminal::Suspend() {
    LendTerminal(true);
}

void NcursesTerminal::LendTerminal(bool leavePicture) {
    if (!active_ || suspended_) return;
    MouseReporting(false);
    ProgramModes(false);
    TerminalCursorStyle();
    // No def_prog_mode here: the program's modes are the ones set up at the start, and after a
    // Ctrl-Z from a script the shell may already have put its own modes back on the terminal,
    // which would then be taken for the program's when it is continued.
    endwin();
    gTerminalHeld = 0;
    suspended_ = true;
    if (leavePicture && shown_) LeavePicture(*shown_);
}

// On the PC the child carries on in the program's one screen, below what the program printed
// ("Type EXIT to return"). endwin went back to the terminal's normal screen, so the last
// picture is copied there as plain text, with the cursor where the program had it.
void NcursesTerminal::LeavePicture(const Screen& screen) {
    const char* clear = tigetstr("clear");
    const char* cup = tigetstr("cup");
    if (!HasString("clear") || !HasString("cup")) return;
    const int rows = std::min(kRows, LINES);
    const int width = std::min(kColumns, COLS);
    int lastRow = 0;
    std::vector<std::string> texts(static_cast<std::size_t>(rows) + 1);
    for (int row = 1; row <= rows; ++row) {
        std::string& line = texts[static_cast<std::size_t>(row)];
        int end = 0;  // width up to the last one with something to see
        for (int column = 1; column <= width; ++column) {
            const std::uint8_t code = screen.At(row, column).ch;
            if (code != ' ' && code != 0 && code != 255) end = column;
        }
        std::mbstate_t state{};
        for (int column = 1; column <= end; ++column) {
            const std::uint8_t code = screen.At(row, column).ch;
            char bytes[MB_LEN_MAX];
            const std::size_t n =
                alternate_[code] ? static_cast<std::size_t>(-1)
                                 : std::wcrtomb(bytes, static_cast<wchar_t>(glyphs_[code]), &state);
            if (n == static_cast<std::size_t>(-1)) {
                line += '?';
                state = {};
            } else {
                line.append(bytes, n);
            }
        }
        if (end > 0) lastRow = row;
    }
    putp(clear);
    for (int row = 1; row <= lastRow; ++row) {
        std::fputs(texts[static_cast<std::size_t>(row)].c_str(), stdout);
        if (row < lastRow) std::fputs("\r\n", stdout);
    }
    const Cursor& cursor = screen.cursor();
    const int row = std::clamp(cursor.row, 1, std::max(1, rows));
    const int column = std::clamp(cursor.column, 1, std::max(1, width));
    putp(tiparm(cup, row - 1, column - 1));
    std::fflush(stdout);
}

void NcursesTerminal::Resume() {
    if (!active_ || !suspended_) return;
    reset_prog_mode();
    gTerminalHeld = faultRestoreArmed_ ? 1 : 0;
    suspended_ = false;
    // Whatever was typed for the child, or is left over from it, is not for the program.
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    decoder_.Clear();
    // A Ctrl-Z or a resize meant for the child has been dealt with, or was not ours.
    gStopRequested = 0;
    gResized = 0;
    MouseReporting(true);
    ProgramModes(true);
    FollowTerminalSize();  // the size may have changed meanwhile; forces the full repaint
    cursorMode_ = -1;
}

void NcursesTerminal::Restore() {
    if (!active_) return;
    if (!suspended_) {
        MouseReporting(false);
        ProgramModes(false);
        TerminalCursorStyle();
        endwin();
        gTerminalHeld = 0;
        // A normal end leaves its farewell on the normal screen, above the shell's prompt.
        if (pictureAtExit_ && shown_) LeavePicture(*shown_);
    }
    active_ = false;
    suspended_ = false;
}

// End of input or a read error: the terminal's window was closed or its line dropped. That is
// a hangup whether or not the kernel's SIGHUP has come yet (it often comes after the read
// fails), and it ends the program as SIGHUP does; a terminating signal already noted wins.
void NcursesTerminal::TerminalGone() {
    End(128 + (gEndSignal != 0 ? static_cast<int>(gEndSignal) : SIGHUP));
}

void NcursesTerminal::End(int status) {
    Restore();
    throw ProgramEnded{status};
}

}  // namespace tally

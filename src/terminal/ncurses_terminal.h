// SPDX-License-Identifier: MIT
#pragma once
// The real terminal, through ncurses: presents the screen model, decodes what the terminal sends,
// lends the terminal to a child process and leaves it as it was found. With the rest of
// src/terminal, the only code that knows ncurses exists.
#include <optional>
#include <string_view>

#include "machine/screen.h"
#include "machine/terminal.h"
#include "terminal/color_pairs.h"
#include "terminal/cursor_style.h"
#include "terminal/glyphs.h"
#include "terminal/signal_notes.h"
#include "terminal/terminal_input.h"
#include "terminal/terminal_modes.h"

struct screen;  // ncurses' SCREEN

namespace tally {

class NcursesTerminal : public Terminal {
  public:
    // Takes over the terminal on standard input and output; throws ServiceError when it cannot.
    explicit NcursesTerminal(bool mouseWanted);
    ~NcursesTerminal() override;
    NcursesTerminal(const NcursesTerminal&) = delete;
    NcursesTerminal& operator=(const NcursesTerminal&) = delete;

    // Sends only what changed since the last call. A terminal under 80 x 24 gets a notice
    // instead; at exactly 24 rows the always blank row 25 is left out; a larger one shows the
    // screen in its middle.
    void Present(const Screen& screen) override;
    // Sleeps in poll() until input, the timeout or a signal. A resize, and a Ctrl-Z once the
    // program is continued, repaint the screen and come back as a Resize event. A terminating
    // signal (SIGINT, SIGTERM, SIGHUP) restores the terminal and throws ProgramEnded{128 +
    // signal}; a terminal that went away throws ProgramEnded{1}. Mouse positions count from
    // the screen's corner, wherever it sits.
    std::optional<InputEvent> ReadEvent(double timeoutSeconds, bool sleeping) override;
    bool ScreenCovered() override { return noticeOnTerminal_; }
    // Sends a device status report request (CSI 5 n), answered in order with the output, once
    // everything presented has been sent; only to a terminal whose terminfo entry says it
    // answers the ANSI status reports (its cursor report request, u7, is CSI 6 n).
    bool AskWhenShown() override;
    bool MouseAvailable() override { return mouseAvailable_; }
    // Mouse reporting off and the terminal's own modes back; the last picture is left on its
    // normal screen, for the child to carry on below it.
    void Suspend() override;
    // Input typed meanwhile is discarded, and the next Present repaints everything.
    void Resume() override;
    // After LeavePictureOnExit, the last picture stays on the normal screen as plain text.
    void Restore() override;
    void LeavePictureOnExit() override { pictureAtExit_ = true; }

  private:
    void DrawRow(const Screen& screen, int row);
    void DrawNotice();
    void FollowTerminalSize();
    void MouseReporting(bool on);
    void ProgramModes(bool on);
    void SendToTerminal(std::string_view bytes);
    void StopForJobControl();
    void LendTerminal(bool leavePicture);
    void LeavePicture(const Screen& screen);
    [[noreturn]] void TerminalGone();
    [[noreturn]] void End(int status);

    ::screen* screen_ = nullptr;
    bool active_ = false;     // between the constructor and Restore
    bool suspended_ = false;  // lent to a child process
    bool mouseAvailable_ = false;
    bool mouseOn_ = false;
    ColorPairs colors_;
    Glyphs glyphs_;

    // The last model presented, and whether the terminal shows it (so only changes need sending).
    std::optional<Screen> shown_;
    bool shownOnTerminal_ = false;
    bool noticeOnTerminal_ = false;
    int cursorMode_ = -1;  // the last curs_set, -1 unknown
    bool canHideCursor_ = false;
    bool answersStatus_ = false;  // the terminal answers CSI 5 n
    CursorStyle cursorStyle_;
    TerminalModes modes_;
    bool programModes_ = false;
    int top_ = 0, left_ = 0;  // where the screen's corner sits in a larger terminal
    bool pictureAtExit_ = false;

    CaughtSignals signals_;
    TerminalInput input_;
};

}  // namespace tally

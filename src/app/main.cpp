// Tallybook: a catalogue of a personal software collection, in a full-screen terminal.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/start_up.h"
#include "machine/clock.h"
#include "machine/machine.h"
#include "machine/ncurses_terminal.h"
#include "machine/service_error.h"

#ifndef TALLYBOOK_VERSION
#define TALLYBOOK_VERSION "2.4"
#endif

namespace {

const char* kUsage =
    "Usage: tallybook [--help | --version]\n"
    "\n"
    "Keeps a catalogue of a software collection in full-screen menus (80 x 25 terminal).\n"
    "Collections are files of 117-byte records in the current directory or any path you type;\n"
    "the colour scheme is kept in tally24.cfg in the current directory.\n"
    "\n"
    "Environment:\n"
    "  TALLYBOOK_PRINTER  where Print Records sends the listing: \"|command\" pipes it into a\n"
    "                     command, anything else is a file or device appended to (default "
    "\"|lp\")\n"
    "  TALLYBOOK_MOUSE    0 turns the mouse off\n"
    "  COMSPEC, SHELL     the command interpreter of Shell to DOS (default /bin/sh)\n";

bool MouseWanted() {
    const char* value = std::getenv("TALLYBOOK_MOUSE");
    return !(value && std::strcmp(value, "0") == 0);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tallybook %s\n", TALLYBOOK_VERSION);
            return 0;
        }
        std::fprintf(stderr, "tallybook: unknown option %s\n%s", argv[i], kUsage);
        return 2;
    }
    // The user's locale for characters (UTF-8 glyphs), but numbers always read and print with a
    // point, as they are stored and typed.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");

    tally::SystemClock clock;
    tally::MouseDriver mouseDriver;
    std::unique_ptr<tally::NcursesTerminal> terminal;
    try {
        terminal = std::make_unique<tally::NcursesTerminal>(MouseWanted());
    } catch (const tally::ServiceError& error) {
        std::fprintf(stderr, "tallybook: %s\n", error.what());
        return 1;
    }
    mouseDriver.SetInstalled(terminal->MouseAvailable());
    tally::Machine machine(*terminal, clock, mouseDriver);
    tally::Program program(machine);
    int status = 0;
    std::string failure;
    try {
        tally::RunTallybook(program);
    } catch (const tally::ProgramEnded& end) {
        status = end.status;
    } catch (const std::exception& error) {
        // A failing service: the message names what failed.
        failure = error.what();
        status = 1;
    }
    machine.files.CloseAll();
    terminal->Restore();
    if (!failure.empty()) std::fprintf(stderr, "tallybook: %s\n", failure.c_str());
    return status;
}

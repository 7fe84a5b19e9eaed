// SPDX-License-Identifier: MIT
// Tallybook: a catalogue of a personal software collection, in a full-screen terminal.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "app/start_up.h"
#include "cli/command_line.h"
#include "machine/clock.h"
#include "machine/machine.h"
#include "machine/service_error.h"
#include "terminal/ncurses_terminal.h"

namespace {

bool MouseWanted() {
    const char* value = std::getenv("TALLYBOOK_MOUSE");
    return !(value && std::strcmp(value, "0") == 0);
}

}  // namespace

int main(int argc, char** argv) {
    // No arguments: the full-screen program; one that is not a subcommand or an option: the same
    // with that collection offered at the name prompt; else the command line.
    // The user's locale for characters (UTF-8 glyphs), but numbers always read and print with a
    // point, as they are stored and typed.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    std::string offered;
    if (tally::IsCommandLine(argc, argv)) {
        // The commands use the C++ streams alone; unsynchronised, they read and write in blocks.
        std::ios::sync_with_stdio(false);
        return tally::RunCommandLine(argc, argv, std::cout, std::cerr);
    }
    if (argc == 2) offered = argv[1];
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
    program.collectionName = offered;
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

// SPDX-License-Identifier: MIT
#pragma once
// A whole program over a scripted terminal and a test clock, in a fresh temporary directory.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "mouse/mouse_driver.h"
#include "ops/program.h"
#include "storage/record.h"
#include "support/scripted_terminal.h"
#include "support/test_clock.h"

namespace tally::test {

// Makes a temporary directory the current one for the life of the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

struct Harness {
    Harness();

    TempDir dir;
    TestClock clock;
    ScriptedTerminal terminal{clock};
    MouseDriver mouseDriver;
    Machine machine{terminal, clock, mouseDriver};
    Program p{machine};

    ScriptedTerminal& script() { return terminal; }
    // Writes the records as the collection file and opens it as file 1, as the name prompt would.
    void OpenCollection(const std::vector<CollectionRecord>& records = {},
                        const std::string& name = "C");
    // Turns the mouse on as a start-up with a mouse would.
    void WithMouse();
    // Row r of the screen model as UTF-8 glyphs, all 80 columns.
    std::string Row(int row) const { return machine.screen.RowText(row); }
    // Columns from..to (inclusive) of row r.
    std::string Cells(int row, int from, int to) const;
    const Cell& At(int row, int column) const { return machine.screen.At(row, column); }

    // Runs the procedure until the script runs dry; false if it returned first.
    template <typename F>
    bool RunUntilDry(F&& procedure) {
        try {
            procedure();
        } catch (const ScriptExhausted&) {
            return true;
        }
        return false;
    }
    // Runs the whole program from its start-up (afresh at every call) and closes the files as
    // main does when it ends; the exit status, or -1 when the script ran dry first.
    int RunProgram();
};

// An expected 80-column row: `fill` everywhere, then each piece (UTF-8 glyphs) from its column.
std::string Line(std::initializer_list<std::pair<int, std::string>> pieces,
                 const std::string& fill = " ");
// The same glyph n times.
std::string Times(int n, const std::string& glyph);

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

}  // namespace tally::test

// SPDX-License-Identifier: MIT
#include "support/harness.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/start_up.h"
#include "machine/cp437.h"
#include "machine/service_error.h"
#include "mouse/mouse.h"
#include "support/fixtures.h"

namespace tally::test {

// Sets up and drives a whole program in a directory of its own. TempDir switches the process's
// current directory and restores it, so two of them must be nested, never interleaved. The Harness
// methods then work on files by relative name, and Line and Times build the rows a test expects to
// see.
TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tallybook-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, which is why pattern is a writable string and is
    // copied to path_ only afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
    // A destructor must not throw, so failures here are dropped. The directory is left before it
    // is removed, and its owner's permissions are put back first in case a test took them away.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

Harness::Harness() {
    machine.printer.SetDestination((dir.path() / "printer.out").string());
}

void Harness::OpenCollection(const std::vector<CollectionRecord>& records,
                             const std::string& name) {
    WriteCollection(name, records);
    p.collectionName = name;
    machine.files.OpenRandom(name, 1, kRecordLength);
}

void Harness::WithMouse() {
    terminal.mouseAvailable = true;
    mouseDriver.SetInstalled(true);
    MouseReset(p.mouse);
}

std::string Harness::Cells(int row, int from, int to) const {
    // The row is cut while each column is still one byte; in UTF-8 a glyph may take several, and
    // the offsets would miss. Columns count from 1, so 4 to 30 is 27 bytes from offset 3.
    return Cp437ToUtf8(machine.screen.RowBytes(row).substr(
        static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1)));
}

int Harness::RunProgram() {
    try {
        RunTallybook(p);
    } catch (const ProgramEnded& end) {
        machine.files.CloseAll();  // as main does
        return end.status;
    } catch (const ScriptExhausted&) {
        return -1;
    }
}

std::string Line(std::initializer_list<std::pair<int, std::string>> pieces,
                 const std::string& fill) {
    std::string row = Utf8ToCp437(Times(kColumns, fill));
    for (const auto& [column, glyphs] : pieces) {
        std::string bytes = Utf8ToCp437(glyphs);
        row.replace(static_cast<std::size_t>(column - 1), bytes.size(), bytes);
    }
    // A piece that runs past the last column lengthens the row, so it is cut back to the screen's
    // width.
    return Cp437ToUtf8(row.substr(0, kColumns));
}

std::string Times(int n, const std::string& glyph) {
    std::string out;
    for (int i = 0; i < n; ++i) out += glyph;
    return out;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tally::test

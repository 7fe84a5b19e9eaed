// SPDX-License-Identifier: MIT
#pragma once
// Reads a reference list: the XML datafile that preservation projects publish, a <datafile>
// holding a <header> and one <game> (or, in newer lists, <machine>) an entry. A list is outside
// input, so the reader follows no DTD and fetches nothing, refuses any entity declaration (which
// keeps an expanding "billion laughs" file out at its first line) and expands only the five
// standard entities and character references.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tally {

// One entry as the list gives it, its texts in UTF-8 and empty where the list has none.
struct DatafileEntry {
    std::string name;  // the name attribute
    std::string description;
    std::string year;
    std::string manufacturer;
    std::int64_t line = 0;  // where its element starts
};

struct Datafile {
    std::string name;  // the header's <name>, when it has one
    std::vector<DatafileEntry> entries;
};

// A list that cannot be read, or is not a well-formed datafile: what is wrong, and where.
class DatafileError : public std::runtime_error {
  public:
    DatafileError(std::int64_t line, const std::string& what)
        : std::runtime_error(what), line_(line) {}
    // 0 when the fault has no place in the text (a file that cannot be opened).
    std::int64_t line() const { return line_; }

  private:
    std::int64_t line_;
};

// Reads the list at `path`, a block at a time. Throws DatafileError.
Datafile ReadDatafile(const std::string& path);
// The same from text in memory.
Datafile ParseDatafile(std::string_view text);

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// Reads a reference list in either form that preservation projects and list managers publish,
// told apart by its content:
// - the XML datafile, a <datafile> holding a <header> and one <game> (or, in newer lists,
//   <machine>) an entry, in the encoding it declares (UTF-8, UTF-16, ISO-8859-1 or US-ASCII).
//   A list is outside input, so the reader follows no DTD and fetches nothing, refuses any
//   entity declaration (which keeps an expanding "billion laughs" file out at its first line)
//   and expands only the five standard entities and character references;
// - the text form, `clrmamepro ( name "..." )` then `game ( name "..." description "..."
//   year 1990 manufacturer "..." rom ( ... ) )` blocks (`machine (` and `resource (` too).
// Entries are handed on one at a time as they are read, so a list of any size costs only what
// the receiver keeps of it.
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

// What receives a list as it is read.
class DatafileSink {
  public:
    virtual ~DatafileSink() = default;
    // The header's name, when the list has one.
    virtual void ListName(const std::string& name) = 0;
    virtual void Entry(const DatafileEntry& entry) = 0;
};

// A whole list in memory, for a caller that wants every entry (the tests).
struct Datafile : DatafileSink {
    std::string name;
    std::vector<DatafileEntry> entries;

    void ListName(const std::string& listName) override { name = listName; }
    void Entry(const DatafileEntry& entry) override { entries.push_back(entry); }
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

// The path that stands for the standard input.
inline constexpr std::string_view kStandardInput = "-";

// Reads the list at `path` ("-": the standard input), a block at a time, into `sink`. Throws
// DatafileError.
void ReadDatafile(const std::string& path, DatafileSink& sink);
// The same from text in memory.
void ParseDatafile(std::string_view text, DatafileSink& sink);
Datafile ParseDatafile(std::string_view text);

}  // namespace tally

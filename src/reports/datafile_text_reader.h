// SPDX-License-Identifier: MIT
#pragma once
// The text form of a reference list that list managers write:
//   clrmamepro ( name "Commodore Amiga - Games" )
//   game ( name "Elite (1988)(Mirrorsoft)" description "Elite" year 1988
//          manufacturer "Mirrorsoft" rom ( name elite.adf size 901120 crc 0123abcd ) )
// Blocks `game`, `machine` and `resource` are entries; any other block and any nested one
// (rom, disk, sample) is passed over. A value is a word or a quoted string; its bytes are UTF-8,
// and a byte that is not is read as ISO-8859-1, as older lists are written.
#include <cstdint>
#include <string>

#include "reports/datafile_reader.h"

namespace tally {

class DatafileTextReader {
  public:
    explicit DatafileTextReader(DatafileSink& sink) : sink_(sink) {}
    // The next bytes; `last` after the final ones. Throws DatafileError.
    void Feed(const char* bytes, std::size_t length, bool last);

  private:
    enum class Token { Word, String, Open, Close };
    void Take(Token token);
    void Value(const std::string& value);
    [[noreturn]] void Fail(const std::string& why) const;

    DatafileSink& sink_;
    std::int64_t line_ = 1;
    // The token being read: none, a word, or a string (and whether a backslash came last).
    enum class State { Between, InWord, InString, InStringEscape } state_ = State::Between;
    std::string token_;
    std::int64_t tokenLine_ = 1;
    // Where the blocks stand: 0 outside any, 1 in a top-level block, more in nested ones.
    int depth_ = 0;
    std::string block_;   // the top-level block's name as written
    std::string kind_;    // and folded to lower case
    std::string key_;     // the key waiting for its value in the top-level block
    bool named_ = false;  // a top-level block's name was read and waits for its "("
    std::int64_t blockLine_ = 0;
    DatafileEntry entry_;
};

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// What the commands say of bytes after the last whole record, which they leave out.
#include <ostream>
#include <string>

namespace tally {

class CollectionReader;

// "5 bytes after record 3 are a partial record" (one byte "is"), for a reader whose collection
// ends with one.
std::string PartialRecordNote(const CollectionReader& reader);

// Where the collection at `path` ends with a partial record, says on `err` (as
// "tallybook COMMAND") that it is left out, the name escaped.
void NotePartialRecord(const CollectionReader& reader, const char* command, const std::string& path,
                       std::ostream& err);

}  // namespace tally

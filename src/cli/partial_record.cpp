// SPDX-License-Identifier: MIT
#include "cli/partial_record.h"

#include "machine/visible_text.h"
#include "storage/collection_reader.h"

namespace tally {

// Words the note on the bytes a collection has after its last whole record, and prints it as a
// warning that names the command and the path.
std::string PartialRecordNote(const CollectionReader& reader) {
    const bool one = reader.partialBytes() == 1;
    return std::to_string(reader.partialBytes()) +
           (one ? " byte after record " : " bytes after record ") + std::to_string(reader.count()) +
           (one ? " is" : " are") + " a partial record";
}

void NotePartialRecord(const CollectionReader& reader, const char* command, const std::string& path,
                       std::ostream& err) {
    // With no bytes left over, the collection ends on a whole record and nothing is printed.
    if (reader.partialBytes() > 0) {
        err << "tallybook " << command << ": " << VisibleText(path) << ": the "
            << PartialRecordNote(reader) << ", left out\n";
    }
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "cli/whole_collection.h"

#include "cli/progress_line.h"
#include "machine/visible_text.h"
#include "storage/collection_reader.h"

namespace tally {

// Loads a collection into a vector in a single pass, decoding each record straight into its slot.
// A partial record at the end is announced on `err` before reading starts, worded from the
// reader's own counts.
std::string PartialRecordNote(const CollectionReader& reader) {
    const bool one = reader.partialBytes() == 1;
    return std::to_string(reader.partialBytes()) +
           (one ? " byte after record " : " bytes after record ") + std::to_string(reader.count()) +
           (one ? " is" : " are") + " a partial record";
}

std::vector<CollectionRecord> ReadWholeCollection(const std::string& path, const char* command,
                                                  std::ostream& err) {
    CollectionReader reader(path);
    if (reader.partialBytes() > 0) {
        err << "tallybook " << command << ": " << VisibleText(path) << ": the "
            << PartialRecordNote(reader) << ", left out\n";
    }
    std::vector<CollectionRecord> records(static_cast<std::size_t>(reader.count()));
    ProgressLine progress(std::string("tallybook ") + command, records.size(), "records read");
    RecordBytes bytes{};
    std::size_t read = 0;
    // The bound is tested before Next, so no record is fetched without a slot to hold it.
    while (read < records.size() && reader.Next(bytes)) {
        DecodeRecord(bytes, records[read++]);
        if (read % 4096 == 0) progress.Update(read);
    }
    // When Next stops early, say after 10 of 12, the two unfilled slots are dropped instead of
    // being returned as records.
    records.resize(read);
    return records;
}

}  // namespace tally

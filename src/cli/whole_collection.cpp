#include "cli/whole_collection.h"

#include "storage/collection_reader.h"

namespace tally {

std::vector<CollectionRecord> ReadWholeCollection(const std::string& path, const char* command,
                                                  std::ostream& err) {
    CollectionReader reader(path);
    if (reader.partialBytes() > 0) {
        err << "tallybook " << command << ": " << path << ": the " << reader.partialBytes()
            << " bytes after record " << reader.count() << " are a partial record, left out\n";
    }
    std::vector<CollectionRecord> records(static_cast<std::size_t>(reader.count()));
    RecordBytes bytes{};
    for (std::size_t i = 0; i < records.size() && reader.Next(bytes); ++i)
        DecodeRecord(bytes, records[i]);
    return records;
}

}  // namespace tally

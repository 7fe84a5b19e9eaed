#include "cli/whole_collection.h"

#include "storage/collection_reader.h"

namespace tally {

std::vector<CollectionRecord> ReadWholeCollection(const std::string& path, const char* command,
                                                  std::ostream& err) {
    CollectionReader reader(path);
    if (reader.partialBytes() > 0) {
        const bool one = reader.partialBytes() == 1;
        err << "tallybook " << command << ": " << path << ": the " << reader.partialBytes()
            << (one ? " byte after record " : " bytes after record ") << reader.count()
            << (one ? " is" : " are") << " a partial record, left out\n";
    }
    std::vector<CollectionRecord> records(static_cast<std::size_t>(reader.count()));
    RecordBytes bytes{};
    std::size_t read = 0;
    while (read < records.size() && reader.Next(bytes)) DecodeRecord(bytes, records[read++]);
    records.resize(read);
    return records;
}

}  // namespace tally

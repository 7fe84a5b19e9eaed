// SPDX-License-Identifier: MIT
// Any bytes as a file to import. The first byte chooses the format (csv, tsv, json; json read
// as JSON Lines when the byte is 128 or more) and the mode (append, update, replace) of an
// import into a small collection; the rest is the file. The
// import must either refuse, leaving the collection byte for byte as it was, or succeed with
// exactly the records the rows describe; and what it made must export and read back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/import_command.h"
#include "exchange/exchange_reader.h"
#include "exchange/exchange_writer.h"
#include "storage/record.h"

namespace {

using namespace tally;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "import fuzz: %s\n", what);
    std::abort();
}

std::string Directory() {
    static const std::string dir = [] {
        char name[] = "/dev/shm/tally-import-fuzz-XXXXXX";
        char fallback[] = "/tmp/tally-import-fuzz-XXXXXX";
        const char* made = ::mkdtemp(name);
        if (!made) made = ::mkdtemp(fallback);
        if (!made) Fail("no temporary directory");
        return std::string(made);
    }();
    return dir;
}

std::string Bytes(const std::vector<CollectionRecord>& records) {
    std::string out;
    for (const CollectionRecord& r : records) {
        const RecordBytes b = EncodeRecord(r);
        out.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    return out;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<CollectionRecord> Base() {
    std::vector<CollectionRecord> base(3);
    base[0].name = "First               ";
    base[1].price = 19.95f;
    base[2].inventoryNo = -7;
    return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    ExchangeFormat format = static_cast<ExchangeFormat>(data[0] % 3);
    if (format == ExchangeFormat::Json && data[0] >= 128) format = ExchangeFormat::JsonLines;
    const ImportMode mode = static_cast<ImportMode>(data[0] / 3 % 3);
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);

    // What the rows say, read in memory.
    std::istringstream memory(input);
    ImportProblems problems("input");
    std::vector<ImportRow> rows;
    ReadExchange(memory, format, problems, [&](const ImportRow& row) {
        if (rows.size() < 100000) rows.push_back(row);
    });
    for (const std::string& line : problems.shown()) {
        if (line.rfind("input:", 0) != 0 || line.find(": ", 6) == std::string::npos)
            Fail("a problem not in the form FILE:LINE: field: what");
    }

    // The expected collection, or nothing when the import must be refused.
    const std::vector<CollectionRecord> base = Base();
    std::vector<CollectionRecord> expected =
        mode == ImportMode::Replace ? std::vector<CollectionRecord>{} : base;
    bool refused = problems.count() > 0;
    std::vector<bool> given(base.size());
    for (const ImportRow& row : rows) {
        if (mode == ImportMode::Update && row.recordNo != 0) {
            if (row.recordNo > static_cast<std::int64_t>(base.size()) || given[row.recordNo - 1]) {
                refused = true;
                continue;
            }
            given[row.recordNo - 1] = true;
            // An update changes the columns the row gives and keeps the others.
            const CollectionRecord& kept = base[static_cast<std::size_t>(row.recordNo - 1)];
            CollectionRecord merged = row.record;
            for (int field = 1; field <= kTextFieldCount; ++field) {
                if (!row.given[static_cast<std::size_t>(kFirstTextColumn + field - 1)])
                    SetFieldText(merged, field, FieldText(kept, field));
            }
            if (!row.given[kInventoryColumn]) merged.inventoryNo = kept.inventoryNo;
            if (!row.given[kPriceColumn]) merged.price = kept.price;
            expected[static_cast<std::size_t>(row.recordNo - 1)] = merged;
        } else {
            expected.push_back(row.record);
        }
    }

    const std::string dir = Directory();
    const std::string collection = dir + "/COLL";
    const std::string file = dir + "/input";
    WriteAll(collection, Bytes(base));
    WriteAll(file, input);
    std::ostringstream quiet;
    // The mode is always given, as with --append, --replace or --update.
    const int status = RunImport({collection, file, mode, format, false, true}, quiet);
    const std::string after = ReadAll(collection);
    if (status != (refused ? 1 : 0)) Fail("import status differs from what the rows say");
    if (refused && after != Bytes(base)) Fail("a refused import changed the collection");
    if (!refused && after != Bytes(expected)) Fail("the collection is not what the rows say");
    if (refused) return 0;

    // What was made exports and reads back as the same records.
    std::ostringstream exported;
    ExchangeWriter writer(format, exported);
    writer.Begin();
    for (std::size_t i = 0; i < expected.size(); ++i)
        writer.Row(static_cast<std::int64_t>(i + 1), expected[i]);
    writer.End();
    std::istringstream again(exported.str());
    ImportProblems none("export");
    std::vector<CollectionRecord> back;
    ReadExchange(again, format, none, [&](const ImportRow& row) { back.push_back(row.record); });
    if (none.count() > 0) Fail("an export does not read back");
    if (Bytes(back) != Bytes(expected)) Fail("an export reads back as other records");
    return 0;
}

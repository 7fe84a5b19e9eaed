// SPDX-License-Identifier: MIT
// A collection that cannot be written is refused with a message before anything is read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "ops/collection_prompt.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/hostile_collection.h"
#include "support/refusing_places.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

struct ReadOnlyCase {
    const char* label;
    std::string directory;  // "" for the current one
    std::string typed;
    std::string message;
};

class ReadOnlyCollection : public HostileCollection,
                           public ::testing::WithParamInterface<ReadOnlyCase> {};

// A collection is opened for reading and writing or not at all: one that cannot be written is
// refused with a message before anything is read, and keeps every byte.
TEST_P(ReadOnlyCollection, IsRefusedAtOnceWithAMessageAndKeepsItsBytes) {
    const ReadOnlyCase& c = GetParam();
    const Bytes bytes = Join(Encoded({MakeRecord("Doom", 1, 10), MakeRecord("Quake", 2, 5)}));
    std::unique_ptr<Tmpfs> mount;
    std::string file = "C";
    if (c.directory.empty()) {
        if (::geteuid() == 0) GTEST_SKIP() << "file modes do not bind root";
        WriteBytes(file, bytes);
        ::chmod(file.c_str(), 0444);
    } else {
        mount = std::make_unique<Tmpfs>(c.directory, "size=64k");
        if (!mount->mounted()) GTEST_SKIP() << kNoMount;
        file = c.directory + "/C";
        WriteBytes(file, bytes);
        ASSERT_TRUE(mount->MakeReadOnly());
    }
    h.script().Type(c.typed).Key(keys::kEnter);
    EXPECT_EQ(FailureOf([&] { h.RunUntilDry([&] { PromptCollectionName(h.p); }); }), c.message);
    EXPECT_FALSE(h.machine.files.IsOpen(kCollectionFile));
    EXPECT_EQ(ReadBytes(file), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ReadOnlyCollection,
    ::testing::Values(ReadOnlyCase{"FileWithoutWritePermission", "", "c", "Permission denied: C"},
                      ReadOnlyCase{"ReadOnlyMount", "RO", "ro/c", "Disk write-protected: RO/C"}),
    ByCaseName());

}  // namespace
}  // namespace tally::test

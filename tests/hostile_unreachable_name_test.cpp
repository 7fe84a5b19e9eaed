// SPDX-License-Identifier: MIT
// A collection name that leads nowhere ends the program with a message naming the path, and
// creates nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "support/harness.h"
#include "support/hostile_collection.h"

namespace tally::test {
namespace {

namespace fs = std::filesystem;

TEST(UnreachableName, EndsTheProgramNamingThePathAndCreatesNothing) {
    const struct {
        const char* label;
        std::string typed;
        std::string message;
    } cases[] = {
        {"MissingDirectory", "nodir/games", "Path not found: NODIR/GAMES"},
        {"FileAsADirectory", "plain/games", "Path not found: PLAIN/GAMES"},
        {"ADirectoryItself", "adir", "Path/File access error: ADIR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        WriteBytes("PLAIN", {'a'});
        fs::create_directory("ADIR");
        WriteBytes("tally24.cfg", {7, 0, 0, 0, 0, 0, 7, 0});
        h.script().Key("x").Key(keys::kEnter).Type(c.typed).Key(keys::kEnter);  // Edit Collection
        EXPECT_EQ(FailureOf([&] { h.RunProgram(); }), c.message);
        EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 3);
        EXPECT_EQ(ReadBytes("PLAIN"), Bytes{'a'});
        EXPECT_TRUE(fs::is_empty("ADIR"));
    }
}

}  // namespace
}  // namespace tally::test

// SPDX-License-Identifier: MIT
// Runs one operation that replaces the collection "C" of the current directory, as the program
// runs it once the name prompt has opened the collection: the crash test kills this process at
// each of the operation's system calls in turn. A getppid() call marks where the operation
// begins, so that the test can tell its system calls from those of the start.
//
// The command-line operations (import, export) take their own lock, as the command does; "tidy"
// only takes the lock, as the next program to open the collection does.
//
//   tallybook_replace_driver delete N | deleteall | sort KEY | restore | tidy
//                            | import append|replace|update FILE | export FILE
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "cli/export_command.h"
#include "cli/import_command.h"
#include "kit/console.h"
#include "ops/delete_records.h"
#include "ops/sort_records.h"
#include "storage/collection_file.h"
#include "storage/collection_lock.h"
#include "storage/replace_collection.h"
#include "support/scripted_terminal.h"
#include "support/test_clock.h"

int main(int argc, char** argv) {
    using namespace tally;
    using namespace tally::test;
    if (argc < 2) return 2;
    const auto is = [&](const char* op) { return std::strcmp(argv[1], op) == 0; };
    TestClock clock;
    ScriptedTerminal terminal(clock);
    MouseDriver mouseDriver;
    Machine machine(terminal, clock, mouseDriver);
    Program p(machine);
    try {
        if (is("import") && argc == 4) {
            ImportOptions options;
            options.collection = "C";
            options.file = argv[3];
            const std::string mode = argv[2];
            options.mode = mode == "replace"  ? ImportMode::Replace
                           : mode == "update" ? ImportMode::Update
                                              : ImportMode::Append;
            options.modeGiven = true;
            [[maybe_unused]] const pid_t marker = ::getppid();
            return RunImport(options, std::cerr);
        }
        if (is("export") && argc == 3) {
            ExportOptions options;
            options.collection = "C";
            options.output = argv[2];
            [[maybe_unused]] const pid_t marker = ::getppid();
            return RunExport(options, std::cout, std::cerr);
        }
        if (is("tidy")) {
            const CollectionLock lock = CollectionLock::Acquire("C");
            return 0;
        }
        const std::string name(1, 'C');
        p.collectionName.swap(*std::make_unique<std::string>(name));
        p.machine.files.OpenRandom(name, kCollectionFile, kRecordLength);
        p.collectionLock = std::make_shared<CollectionLock>(CollectionLock::Acquire(name));
        [[maybe_unused]] const pid_t marker = ::getppid();
        if (is("delete") && argc == 3) {
            terminal.Key(keys::kEnter).Type(argv[2]).Key(keys::kEnter);
            try {
                DeleteRecords(p);
            } catch (const ScriptExhausted&) {
            }
        } else if (is("deleteall")) {
            terminal.Key(keys::kDown).Key(keys::kEnter).Key("D");
            try {
                DeleteRecords(p);
            } catch (const ScriptExhausted&) {
            }
        } else if (is("sort") && argc == 3) {
            SortCollection(p, std::atoi(argv[2]));
        } else if (is("restore")) {
            RestoreCollection(name);
        } else {
            return 2;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

// SPDX-License-Identifier: MIT
#pragma once
// The fixture of the tests on odd, damaged, huge and unreachable collections: a harness around
// a collection written byte by byte, and the operations a user runs on it, each driven by keys.
// Header only: its checks are gtest's.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/console.h"
#include "machine/key_codes.h"
#include "machine/numbers_and_text.h"
#include "machine/service_error.h"
#include "ops/delete_records.h"
#include "ops/print_records.h"
#include "ops/sort_records.h"
#include "ops/view_records.h"
#include "storage/collection_file.h"
#include "support/harness.h"
#include "support/raw_records.h"

namespace tally::test {

// The message of the failing service that ends the action, or "no failure".
template <typename Action>
std::string FailureOf(Action&& action) {
    try {
        action();
    } catch (const ServiceError& error) {
        return error.what();
    }
    return "no failure";
}

class HostileCollection : public ::testing::Test {
  protected:
    Harness h;

    void Open(const Bytes& bytes, const std::string& name = "C") {
        WriteBytes(name, bytes);
        h.p.collectionName = name;
        h.machine.files.OpenRandom(name, kCollectionFile, kRecordLength);
    }
    // The collection's bytes in one read, as some files are large.
    Bytes File() const {
        Bytes bytes(std::filesystem::file_size(h.p.collectionName));
        std::ifstream in(h.p.collectionName, std::ios::binary);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }

    // Browses with the keys; the record number then shown, e.g. "Record # 3".
    std::string Browse(int field, const std::string& text, const std::vector<std::string>& keys) {
        for (const auto& key : keys) h.script().Key(key);
        EXPECT_TRUE(h.RunUntilDry([&] { ViewRecords(h.p, field, text); }));
        return Trim(h.Cells(7, 4, 30));
    }
    std::string TotalShown() const { return Trim(h.Cells(8, 62, 73)); }

    void Sort(int sortKey) {
        h.script().Key("x");  // the "Records Sorted" message
        EXPECT_FALSE(h.RunUntilDry([&] { SortRecords(h.p, sortKey); })) << "key " << sortKey;
    }
    void Delete(const std::string& number) {
        h.script().Key(keys::kEnter).Type(number).Key(keys::kEnter).Key("x").Key(keys::kEsc);
        EXPECT_FALSE(h.RunUntilDry([&] { DeleteRecords(h.p); }));
    }
    // The listing of the open collection, as the printer got it.
    std::string Print() {
        h.script().Key(keys::kEnter).Key("x");  // the offered name, then past the printer message
        EXPECT_FALSE(h.RunUntilDry([&] { PrintRecords(h.p); }));
        const Bytes bytes = ReadBytes(h.dir.path() / "printer.out");
        return {bytes.begin(), bytes.end()};
    }
    static int CountOf(const std::string& text, const std::string& piece) {
        int n = 0;
        for (std::size_t at = text.find(piece); at != std::string::npos;
             at = text.find(piece, at + 1))
            ++n;
        return n;
    }
};

}  // namespace tally::test

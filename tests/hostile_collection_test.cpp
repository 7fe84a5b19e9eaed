// Collections that are odd, damaged, huge or out of reach, and programs ended by a signal: every
// operation a user runs on them answers with the program's own behaviour or a message naming the
// failure, and a file's bytes change only where the user asked for a change.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/start_up.h"
#include "data/collection_file.h"
#include "data/collection_prompt.h"
#include "kit/console.h"
#include "machine/cp437.h"
#include "machine/numbers_and_text.h"
#include "machine/service_error.h"
#include "ops/change_record.h"
#include "ops/delete_records.h"
#include "ops/enter_records.h"
#include "ops/print_records.h"
#include "ops/sort_records.h"
#include "ops/view_records.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Records = std::vector<RecordBytes>;

// Failures name a table's case by its label.
template <typename Case>
requires requires(const Case& c) {
    c.label;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.label;
}

// ---- Collections as raw bytes

Bytes Join(const Records& records, const Bytes& tail = {}) {
    Bytes bytes;
    for (const RecordBytes& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// The whole records of a file's bytes; a trailing partial record is left out.
Records Split(const Bytes& bytes) {
    Records records(bytes.size() / kRecordLength);
    for (std::size_t i = 0; i < records.size(); ++i)
        std::copy_n(bytes.begin() + static_cast<long>(i * kRecordLength), kRecordLength,
                    records[i].begin());
    return records;
}

// The same records in a fixed order, so that two files can be compared as sets of records.
Records Normalized(Records records) {
    std::sort(records.begin(), records.end());
    return records;
}

Records Without(Records records, int recordNo) {
    records.erase(records.begin() + (recordNo - 1));
    return records;
}

Records Encoded(const std::vector<CollectionRecord>& records) {
    Records out;
    for (const CollectionRecord& r : records) out.push_back(EncodeRecord(r));
    return out;
}

void SetText(RecordBytes& r, std::size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), r.begin() + static_cast<long>(at));
}
void SetInventory(RecordBytes& r, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    r[111] = static_cast<std::uint8_t>(bits & 0xFF);
    r[112] = static_cast<std::uint8_t>(bits >> 8);
}
void SetPriceBits(RecordBytes& r, std::uint32_t bits) {
    for (int i = 0; i < 4; ++i)
        r[static_cast<std::size_t>(113 + i)] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::string Text(const RecordBytes& r, std::size_t at, std::size_t width) {
    return std::string(reinterpret_cast<const char*>(r.data()) + at, width);
}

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

// ---- Places that refuse writes

// Mounts made here live in a mount namespace of this test process alone: none shows anywhere
// else, and none outlives the process, however it ends.
bool OwnMountNamespace() {
    static const bool ready = [] {
        return ::unshare(CLONE_NEWNS) == 0 &&
               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return ready;
}

class Tmpfs {
  public:
    Tmpfs(const fs::path& where, const std::string& options) : where_(fs::absolute(where)) {
        fs::create_directory(where_);
        mounted_ = OwnMountNamespace() &&
                   ::mount("tmpfs", where_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~Tmpfs() {
        if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    }
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;
    bool mounted() const { return mounted_; }
    bool MakeReadOnly() {
        return ::mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

  private:
    fs::path where_;
    bool mounted_ = false;
};

constexpr const char* kNoMount = "mounting a tmpfs is not permitted here";

// A write beyond the limit fails with EFBIG ("File too large"), for root as for anyone, once
// SIGXFSZ no longer ends the process.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// ---- The harness around a raw collection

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
        Bytes bytes(fs::file_size(h.p.collectionName));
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

// ---- A file whose length is not a whole number of records

// Three records and 116 bytes of a fourth, whose name would match "doom" and whose price bytes
// hold all they can.
class OddLength : public HostileCollection {
  protected:
    void SetUp() override {
        records = Encoded({MakeRecord("Doom", 1, 10), MakeRecord("Quake", 12, 5.5f),
                           MakeRecord("Doom II", -1, 0.5f)});
        tail.assign(116, 'x');
        std::string name = "Doomed";
        std::copy(name.begin(), name.end(), tail.begin());
        tail[113] = tail[114] = tail[115] = 0xFF;
        Open(Join(records, tail));
    }
    Records records;
    Bytes tail;
};

TEST_F(OddLength, BrowsingSearchingAndPrintingSeeOnlyTheWholeRecords) {
    EXPECT_EQ(Browse(0, "", {keys::kEnd, keys::kRight}), "Record # 3");
    EXPECT_EQ(TotalShown(), "$ 16");
    EXPECT_EQ(Browse(0, "", {keys::kHome, keys::kLeft}), "Record # 1");
    EXPECT_EQ(Browse(1, "doom", {keys::kEnd, keys::kRight}), "Record # 3");
    EXPECT_EQ(TotalShown(), "$ 10.5");
    EXPECT_EQ(Browse(9, "1", {keys::kEnd}), "Record # 2");
    EXPECT_EQ(Browse(10, ".5", {keys::kEnd}), "Record # 3");
    const std::string listing = Print();
    EXPECT_EQ(CountOf(listing, "Record #"), 3);
    EXPECT_EQ(listing.find("Doomed"), std::string::npos);
    EXPECT_EQ(File(), Join(records, tail));
}

// The total ends with a read one past the last record, which takes in what there is of a partial
// record: three of its four price bytes, a tiny number that would show in place of 0.
TEST_F(HostileCollection, APartialRecordAddsNothingToTheTotal) {
    Bytes tail(116, 0xFF);
    Open(Join(Encoded({MakeRecord("Free", 1, 0), MakeRecord("Gratis", 2, 0)}), tail));
    EXPECT_EQ(Browse(0, "", {}), "Record # 1");
    EXPECT_EQ(TotalShown(), "$ 0");
}

TEST_F(OddLength, SortingByEveryKeyMovesOnlyTheWholeRecords) {
    for (int sortKey = 1; sortKey <= kFieldCount; ++sortKey) {
        Sort(sortKey);
        const Bytes now = File();
        ASSERT_EQ(now.size(), 3 * kRecordLength + tail.size());
        EXPECT_EQ(Bytes(now.end() - static_cast<long>(tail.size()), now.end()), tail)
            << "key " << sortKey;
        EXPECT_EQ(Normalized(Split(now)), Normalized(records)) << "key " << sortKey;
    }
    Sort(1);  // Doom, Doom II, Quake
    EXPECT_EQ(File(), Join({records[0], records[2], records[1]}, tail));
}

TEST_F(OddLength, ChangingARecordLeavesTheTailEnteringOneReplacesItDeletingDropsIt) {
    h.script().Type("2").Key(keys::kEnter).Type(" 2");  // Quake becomes Quake 2
    for (int field = 1; field <= kFieldCount; ++field) h.script().Key(keys::kEnter);
    h.script().Key("x").Key(keys::kEsc);
    EXPECT_FALSE(h.RunUntilDry([&] { ChangeRecord(h.p); }));
    Records changed = records;
    SetText(changed[1], 0, "Quake 2");
    EXPECT_EQ(File(), Join(changed, tail));

    // A new record is record 4, written over the partial one: the file is whole again.
    h.script().Type("Heretic");
    for (int field = 1; field <= kFieldCount; ++field) h.script().Key(keys::kEnter);
    h.script().Key(keys::kEsc);
    EXPECT_FALSE(h.RunUntilDry([&] { EnterRecords(h.p); }));
    CollectionRecord heretic;
    SetFieldText(heretic, 1, "Heretic");
    Records entered = changed;
    entered.push_back(EncodeRecord(heretic));
    EXPECT_EQ(File(), Join(entered));

    // Delete copies the records, and a partial record is not one.
    h.machine.files.CloseFile(kCollectionFile);
    Open(Join(records, tail));
    Delete("1");
    EXPECT_EQ(File(), Join(Without(records, 1)));
}

// ---- Records full of junk

constexpr std::uint32_t kQuietNaN = 0x7FC00000;
constexpr std::uint32_t kSignallingNaN = 0x7F800001;
constexpr std::uint32_t kNegativeNaN = 0xFFC12345;
constexpr std::uint32_t kInfinity = 0x7F800000;
constexpr std::uint32_t kMinusInfinity = 0xFF800000;

// Six records of pseudo-random bytes (every code but the space, so that trimming has nothing to
// take), with control characters, codes above 127, NaN and infinite prices and the extreme
// inventory numbers where the tests look for them.
Records JunkRecords() {
    std::uint32_t seed = 20260101;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        const auto byte = static_cast<std::uint8_t>(seed >> 16);
        return byte == ' ' ? std::uint8_t{'!'} : byte;
    };
    struct Junk {
        std::string name;
        std::int16_t inventory;
        std::uint32_t price;
    };
    const Junk junk[] = {
        {std::string("\x01\x02\x07\x08\x09\x0A\x0C\x0D\x1B[2J\x7F\0\0\0\0\0\0\0", 20), -32768,
         kQuietNaN},
        {"\x81\xFF", 32767, kInfinity},
        {std::string("doom\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20), -1, kMinusInfinity},
        {"\x81"
         "abc",
         0, kSignallingNaN},
        {std::string(20, '\0'), 12, kNegativeNaN},
        {std::string(20, '\xFF'), 1, std::bit_cast<std::uint32_t>(19.95f)},
    };
    Records records;
    for (const Junk& j : junk) {
        RecordBytes r;
        for (auto& byte : r) byte = next();
        SetText(r, 0, j.name);
        SetInventory(r, j.inventory);
        SetPriceBits(r, j.price);
        records.push_back(r);
    }
    return records;
}

class JunkBytes : public HostileCollection {
  protected:
    void SetUp() override { Open(Join(junk)); }
    const Records junk = JunkRecords();
};

TEST_F(JunkBytes, EveryRecordIsShownAsGlyphsInsideItsWindow) {
    const char* const prices[] = {"Price $ NaN", "Price $ Inf", "Price $-Inf",
                                  "Price $ NaN", "Price $ NaN", "Price $ 19.95"};
    const char* const inventories[] = {"Inventory #-32768", "Inventory # 32767", "Inventory #-1",
                                       "Inventory # 0",     "Inventory # 12",    "Inventory # 1"};
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        std::vector<std::string> steps(static_cast<std::size_t>(n - 1), keys::kRight);
        EXPECT_EQ(Browse(0, "", steps), "Record # " + std::to_string(n));
        const RecordBytes& r = junk[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(h.Cells(8, 19, 38), Cp437ToUtf8(Text(r, 0, 20)));
        EXPECT_EQ(h.Cells(15, 16, 35), Cp437ToUtf8(Text(r, 91, 20)));
        EXPECT_EQ(Trim(h.Cells(16, 4, 54)), inventories[n - 1]);
        EXPECT_EQ(Trim(h.Cells(17, 4, 54)), prices[n - 1]);
        for (int row = 7; row <= 17; ++row) EXPECT_EQ(h.Cells(row, 55, 55), "║") << row;
        EXPECT_EQ(TotalShown(), "$ NaN");
    }
    EXPECT_EQ(File(), Join(junk));
}

TEST_F(JunkBytes, SearchesFindTheJunkByItsDisplayForms) {
    const struct {
        const char* label;
        int field;
        std::string text;
        int first, last;
        const char* total;
    } cases[] = {
        {"NameAbove127", 1, "\x81", 2, 4, "$ NaN"},
        {"NameOfCode255", 1, "\xFF\xFF", 6, 6, "$ 19.95"},
        {"NameBeforeItsNuls", 1, "DOOM", 3, 3, "$-Inf"},
        {"InventoryAtTheBottom", 9, "-32768", 1, 1, "$ NaN"},
        {"InventoryAtTheTop", 9, "32767", 2, 2, "$ Inf"},
        {"PriceNaNAsShown", 10, "NaN", 1, 5, "$ NaN"},
        {"PriceNaNInLowerCase", 10, "nan", 1, 5, "$ NaN"},
        {"PriceInf", 10, "inf", 2, 2, "$ Inf"},
        {"PriceMinusInf", 10, "-Inf", 3, 3, "$-Inf"},
        {"PriceAsANumber", 10, "19.9", 6, 6, "$ 19.95"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Browse(c.field, c.text, {}), "Record # " + std::to_string(c.first));
        EXPECT_EQ(TotalShown(), c.total);
        EXPECT_EQ(Browse(c.field, c.text, {keys::kEnd, keys::kRight}),
                  "Record # " + std::to_string(c.last));
        EXPECT_EQ(h.p.firstMatch, c.first);
        EXPECT_EQ(h.p.lastMatch, c.last);
    }
    EXPECT_EQ(File(), Join(junk));
}

TEST_F(JunkBytes, SortingByEveryKeyKeepsEveryRecordByteForByte) {
    for (int sortKey = 1; sortKey <= kFieldCount; ++sortKey) {
        Sort(sortKey);
        const Bytes now = File();
        EXPECT_EQ(now.size(), junk.size() * kRecordLength);
        EXPECT_EQ(Normalized(Split(now)), Normalized(junk)) << "key " << sortKey;
    }
    Sort(9);  // -32768 first, 32767 last
    EXPECT_EQ(Split(File()).front(), junk[0]);
    EXPECT_EQ(Split(File()).back(), junk[1]);
    // By price, NaN and -Inf share the lowest key and keep the order they had; Inf is held at
    // the highest.
    Sort(10);
    EXPECT_EQ(Split(File()), (Records{junk[0], junk[2], junk[3], junk[4], junk[5], junk[1]}));
}

TEST_F(JunkBytes, DeletingOneRecordKeepsEveryOtherByteForByte) {
    for (int number : {4, 1, 4}) {
        const Records before = Split(File());
        Delete(std::to_string(number));
        EXPECT_EQ(File(), Join(Without(before, number))) << "record " << number;
    }
}

TEST_F(JunkBytes, ChangingANameRewritesTheRestAsItsTextsReadBack) {
    // Record 1: its name is cleared and retyped; every other field is passed with Enter.
    h.script().Type("1").Key(keys::kEnter);
    for (int i = 0; i < 20; ++i) h.script().Key(keys::kBackspace);
    h.script().Type("Fixed");
    for (int field = 1; field <= kFieldCount; ++field) h.script().Key(keys::kEnter);
    h.script().Key("x").Key(keys::kEsc);
    EXPECT_FALSE(h.RunUntilDry([&] { ChangeRecord(h.p); }));

    Records expected = junk;
    SetText(expected[0], 0, PadTo("Fixed", 20));
    // The texts come back as they were, and the numbers passed with Enter keep their bytes (a
    // price of NaN stays that NaN).
    EXPECT_EQ(File(), Join(expected));
}

TEST_F(JunkBytes, EnteringARecordAppendsItAndLeavesTheJunk) {
    h.script().Type("Tetris");
    for (int field = 1; field <= kFieldCount; ++field) h.script().Key(keys::kEnter);
    h.script().Key(keys::kEsc);
    EXPECT_FALSE(h.RunUntilDry([&] { EnterRecords(h.p); }));
    CollectionRecord tetris;
    SetFieldText(tetris, 1, "Tetris");
    Records expected = junk;
    expected.push_back(EncodeRecord(tetris));
    EXPECT_EQ(File(), Join(expected));
}

// A control character in a field would drive the printer instead of being printed: a form feed
// would throw a page, a carriage return would print the right column over the left one.
TEST_F(JunkBytes, TheListingKeepsItsShapeAndCarriesNoControlCodes) {
    const std::string listing = Print();
    EXPECT_EQ(CountOf(listing, "   Record #"), 6);
    std::size_t lines = 0;
    for (std::size_t start = 0; start < listing.size(); ++lines) {
        const std::size_t end = listing.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        const std::string line = listing.substr(start, end - start);
        EXPECT_LE(line.size(), 79u) << "line " << lines + 1;
        EXPECT_TRUE(std::none_of(line.begin(), line.end(),
                                 [](char c) {
                                     const auto code = static_cast<unsigned char>(c);
                                     return code < 32 || code == 127;
                                 }))
            << "line " << lines + 1;
        start = end + 2;
    }
    EXPECT_EQ(lines, 6u * 14 + 7);  // six blocks and the empty lines that close the sheet
    // Record 1's name: eight control codes, an escape, "[2J", a delete and seven NULs.
    EXPECT_NE(listing.find("SoftWare Name   : " + std::string(9, ' ') + "[2J" +
                           std::string(8, ' ') + "\r\n"),
              std::string::npos);
    EXPECT_EQ(File(), Join(junk));
}

// ---- More records than a 16-bit number can count

constexpr int kMany = 40000;

class ManyRecords : public HostileCollection {
  protected:
    // Record n: the name R and n in five digits, inventory number n - 20000, a price of
    // n % 100 + 0.5.
    static RecordBytes Numbered(int n) {
        static const RecordBytes model = EncodeRecord(MakeRecord("R00000"));
        RecordBytes r = model;
        for (int i = 5, rest = n; i >= 1; --i, rest /= 10)
            r[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>('0' + rest % 10);
        SetInventory(r, static_cast<std::int16_t>(n - 20000));
        SetPriceBits(r, std::bit_cast<std::uint32_t>(static_cast<float>(n % 100) + 0.5f));
        return r;
    }
    void SetUp() override {
        for (int n = 1; n <= kMany; ++n) {
            const RecordBytes r = Numbered(n);
            original.insert(original.end(), r.begin(), r.end());
        }
        Open(original);
    }
    // The file holds every record once, in whatever order; each name says which record it is.
    void ExpectEveryRecordOnce(const Bytes& file) const {
        ASSERT_EQ(file.size(), original.size());
        std::vector<bool> seen(kMany + 1);
        for (std::size_t at = 0; at < file.size(); at += kRecordLength) {
            const int n = std::stoi(std::string(file.begin() + static_cast<long>(at) + 1,
                                                file.begin() + static_cast<long>(at) + 6));
            ASSERT_TRUE(n >= 1 && n <= kMany && !seen[static_cast<std::size_t>(n)])
                << "at byte " << at;
            seen[static_cast<std::size_t>(n)] = true;
            ASSERT_TRUE(std::equal(file.begin() + static_cast<long>(at),
                                   file.begin() + static_cast<long>(at + kRecordLength),
                                   original.begin() + static_cast<long>((n - 1) * kRecordLength)))
                << "record R" << n;
        }
    }
    Bytes original;
};

TEST_F(ManyRecords, BrowsingReachesTheLastRecord) {
    EXPECT_EQ(Browse(0, "", {keys::kEnd, keys::kRight}), "Record # 40000");
    EXPECT_EQ(h.Cells(8, 19, 24), "R40000");
    EXPECT_EQ(TotalShown(), "$ 2000000");  // 400 times 0.5 + 1.5 + ... + 99.5
    EXPECT_EQ(Browse(0, "", {keys::kEnd, keys::kLeft, keys::kHome}), "Record # 1");
}

TEST_F(ManyRecords, SearchesFindMatchesBeyond32767) {
    EXPECT_EQ(Browse(1, "r3999", {keys::kEnd, keys::kRight}), "Record # 39999");
    EXPECT_EQ(h.p.firstMatch, 39990);
    EXPECT_EQ(h.p.lastMatch, 39999);
    EXPECT_EQ(Browse(9, "19999", {keys::kLeft}), "Record # 39999");  // the only match
    EXPECT_EQ(File(), original);
}

TEST_F(ManyRecords, DeleteTakesOnlyNumbersWith16BitFormsAndKeepsEveryOtherRecord) {
    h.script().Key(keys::kEnter).Type("4E4").Key(keys::kEnter);
    EXPECT_TRUE(h.RunUntilDry([&] { DeleteRecords(h.p); }));
    EXPECT_EQ(h.Cells(8, 33, 36), "4E4 ");  // refused: the field is edited again
    EXPECT_EQ(File(), original);
    Delete("2");
    Bytes expected = original;
    expected.erase(expected.begin() + kRecordLength, expected.begin() + 2 * kRecordLength);
    EXPECT_EQ(File(), expected);
}

TEST_F(ManyRecords, SortingKeepsEveryRecord) {
    Sort(10);
    const Bytes byPrice = File();
    ExpectEveryRecordOnce(byPrice);
    EXPECT_EQ(Text(Split(byPrice).front(), 0, 6),
              "R00100");  // the first price of 0.5, rounded to 0
    Sort(1);              // the names put them back as they were
    EXPECT_EQ(File(), original);
}

TEST_F(ManyRecords, EnteringARecordNumbersIt40001) {
    h.script().Type("Last");
    for (int field = 1; field <= kFieldCount; ++field) h.script().Key(keys::kEnter);
    h.script().Key(keys::kEsc);
    EXPECT_FALSE(h.RunUntilDry([&] { EnterRecords(h.p); }));
    EXPECT_EQ(Trim(h.Cells(7, 4, 30)), "Record # 40002");  // the form for the next one
    const Bytes now = File();
    ASSERT_EQ(now.size(), original.size() + kRecordLength);
    EXPECT_TRUE(std::equal(original.begin(), original.end(), now.begin()));
    EXPECT_EQ(Text(Split(now).back(), 0, 20), PadTo("Last", 20));
}

// ---- Places that cannot be written or reached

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
    [](const auto& info) { return std::string(info.param.label); });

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

// ---- A disk that fills up

struct FullDiskCase {
    const char* label;
    std::string name;     // of the collection
    std::string message;  // of the failing write
};

// 34 records (3978 bytes) and room for one more: the 35th ends at byte 4095. The 36th is the first
// write that does not fit, and only part of it would: the disk is full from byte 4096 on (a 16k
// tmpfs of 4k pages whose other three pages are taken), or the file may not grow past byte 4145.
class FullDisk : public HostileCollection, public ::testing::WithParamInterface<FullDiskCase> {
  protected:
    void SetUp() override {
        for (int n = 1; n <= 34; ++n)
            records.push_back(EncodeRecord(MakeRecord("Title " + std::to_string(n), n, 1)));
        if (GetParam().name.find('/') == std::string::npos) {
            Open(Join(records), GetParam().name);
            return;
        }
        if (::sysconf(_SC_PAGESIZE) != 4096) GTEST_SKIP() << "the pages of this system are not 4k";
        disk = std::make_unique<Tmpfs>("DISK", "size=16k");
        if (!disk->mounted()) GTEST_SKIP() << kNoMount;
        Open(Join(records), GetParam().name);
        WriteBytes("DISK/FILL", Bytes(3 * 4096, 0));
    }
    // The action's failure, with the file size limit in force only while it runs.
    template <typename Action>
    std::string WhileFull(Action&& action) {
        std::unique_ptr<FileSizeLimit> limit;
        if (!disk) limit = std::make_unique<FileSizeLimit>(35 * kRecordLength + 50);
        return FailureOf(action);
    }
    Records records;
    std::unique_ptr<Tmpfs> disk;
};

TEST_P(FullDisk, EnteringEndsWithTheMessageAndTheRecordsWrittenStayWhole) {
    for (const char* name : {"Fits", "Does Not Fit"}) {
        h.script().Type(name);
        for (int field = 1; field <= kFieldCount; ++field) h.script().Key(keys::kEnter);
    }
    EXPECT_EQ(WhileFull([&] { h.RunUntilDry([&] { EnterRecords(h.p); }); }), GetParam().message);
    EXPECT_EQ(Trim(h.Cells(7, 4, 30)), "Record # 36");  // the form of the record that failed
    CollectionRecord fits;
    SetFieldText(fits, 1, "Fits");
    records.push_back(EncodeRecord(fits));
    EXPECT_EQ(ReadBytes(GetParam().name), Join(records));  // no part of record 36
}

INSTANTIATE_TEST_SUITE_P(Ways, FullDisk,
                         ::testing::Values(FullDiskCase{"SmallTmpfs", "DISK/C",
                                                        "Disk full: DISK/C"},
                                           FullDiskCase{"FileSizeLimit", "C", "File too large: C"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(HostileCollection, DeletingOnAFullDiskKeepsTheCollection) {
    if (::sysconf(_SC_PAGESIZE) != 4096) GTEST_SKIP() << "the pages of this system are not 4k";
    Tmpfs disk("DISK", "size=16k");
    if (!disk.mounted()) GTEST_SKIP() << kNoMount;
    const Bytes bytes = Join(Encoded({MakeRecord("Doom", 1, 10), MakeRecord("Quake", 2, 5)}));
    Open(bytes, "DISK/C");
    WriteBytes("DISK/FILL", Bytes(3 * 4096, 0));  // the copy finds no page free
    h.script().Key(keys::kEnter).Type("1").Key(keys::kEnter);
    EXPECT_EQ(FailureOf([&] { h.RunUntilDry([&] { DeleteRecords(h.p); }); }), "Disk full: DISK/C");
    EXPECT_EQ(ReadBytes("DISK/C"), bytes);
}

// ---- Terminating signals

// Ends the program as SIGTERM or SIGHUP does: the signal handler only leaves a note, and the
// next wait for the user restores the terminal and unwinds the program. Here the signal
// arrives when the script has run out.
class SignalledTerminal : public ScriptedTerminal {
  public:
    using ScriptedTerminal::ScriptedTerminal;
    std::optional<InputEvent> ReadEvent(double timeoutSeconds, bool sleeping) override {
        if (Empty() && !sleeping) {
            Restore();
            throw ProgramEnded{128 + SIGTERM};
        }
        return ScriptedTerminal::ReadEvent(timeoutSeconds, sleeping);
    }
};

// The whole program from its start-up, ended as main ends it.
struct SignalledProgram {
    TempDir dir;
    TestClock clock;
    SignalledTerminal terminal{clock};
    MouseDriver mouseDriver;
    Machine machine{terminal, clock, mouseDriver};
    Program p{machine};

    int Run() {
        try {
            RunTallybook(p);
        } catch (const ProgramEnded& end) {
            machine.files.CloseAll();
            return end.status;
        }
    }
};

struct SignalCase {
    const char* label;
    std::vector<std::string> keys;  // from the credits to where the signal arrives
    std::vector<int> kept;          // the records of the file afterwards, by their old numbers
    std::string alphaRenamed;       // Alpha's name once a change was written, else ""
    std::string entered;            // the name of a record entered before the signal, else ""
};

class Signal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Signal, LeavesTheTerminalRestoredAndTheCollectionWhole) {
    const SignalCase& c = GetParam();
    SignalledProgram run;
    const std::vector<CollectionRecord> records = {
        MakeRecord("Zed", 1, 3), MakeRecord("Alpha", 2, 1), MakeRecord("Mid", 3, 2)};
    WriteCollection("C", records);
    run.terminal.Keys(c.keys);
    EXPECT_EQ(run.Run(), 128 + SIGTERM);
    EXPECT_GE(run.terminal.restores, 1);

    std::vector<CollectionRecord> expected;
    for (int n : c.kept) {
        expected.push_back(records[static_cast<std::size_t>(n - 1)]);
        if (n == 2 && !c.alphaRenamed.empty()) SetFieldText(expected.back(), 1, c.alphaRenamed);
    }
    if (!c.entered.empty()) {
        CollectionRecord entered;
        SetFieldText(entered, 1, c.entered);
        expected.push_back(entered);
    }
    EXPECT_EQ(fs::file_size("C") % kRecordLength, 0u);
    EXPECT_EQ(ReadCollection("C"), expected);
    EXPECT_FALSE(fs::exists("$$$temp.000"));
}

const std::string kEnter = keys::kEnter;
const std::string kDown = keys::kDown;
// Past the credits, Edit Collection with the collection named.
const std::vector<std::string> kEdit = {"x", kEnter, "c", kEnter};

std::vector<std::string> Then(std::vector<std::string> keys, const std::vector<std::string>& more) {
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}
std::vector<std::string> Enters(int n) {
    return std::vector<std::string>(static_cast<std::size_t>(n), kEnter);
}

INSTANTIATE_TEST_SUITE_P(
    Where, Signal,
    ::testing::Values(
        SignalCase{"InTheEditCollectionMenu", kEdit, {1, 2, 3}, "", ""},
        SignalCase{"WhileEnteringARecord", Then(kEdit, {kEnter, "Half"}), {1, 2, 3}, "", ""},
        SignalCase{"InTheFormAfterOneRecordWasEntered",
                   Then(Then(kEdit, {kEnter, "New"}), Then(Enters(10), {"Hal"})),
                   {1, 2, 3},
                   "",
                   "New"},
        SignalCase{"WhileChangingTheLastField",
                   Then({"x", kDown, kDown, kEnter, "c", kEnter, kDown, kEnter, "2", kEnter, "X"},
                        Then(Enters(9), {"9"})),
                   {1, 2, 3},
                   "",
                   ""},
        SignalCase{"AtTheChangeConfirmation",
                   Then({"x", kDown, kDown, kEnter, "c", kEnter, kDown, kEnter, "2", kEnter, "X"},
                        Enters(10)),
                   {1, 2, 3},
                   "AlphaX",
                   ""},
        SignalCase{"AtTheDeleteNumber",
                   Then(kEdit, {kDown, kDown, kEnter, kEnter, "2"}),
                   {1, 2, 3},
                   "",
                   ""},
        SignalCase{"AtTheDeleteConfirmation",
                   Then(kEdit, {kDown, kDown, kEnter, kEnter, "2", kEnter}),
                   {1, 3},
                   "",
                   ""},
        SignalCase{
            "AtTheSortMessage", {"x", kDown, kEnter, "c", kEnter, kEnter}, {2, 3, 1}, "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tally::test

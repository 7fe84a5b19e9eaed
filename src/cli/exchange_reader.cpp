// SPDX-License-Identifier: MIT
#include "cli/exchange_reader.h"

#include <csv.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <streambuf>

#include "cli/exchange_values.h"
#include "machine/visible_text.h"

namespace tally {

// Reads a collection from CSV, TSV, JSON or JSON Lines and hands each row that converts to a
// callback. Every reader gathers a row's values by column into a RawRow, which ConvertRow turns
// into an ImportRow; TableRows does the gathering for the two table formats and JsonRows for the
// two JSON ones. Faults go to a shared ImportProblems with their line, which keeps the first few
// texts and counts the rest. A bad value loses only its row, while a bad header or broken syntax
// stops the reading. Input comes in chunks, with limits on how long a line or value may grow.
void ImportProblems::Add(std::int64_t line, std::string_view field, std::string_view what) {
    ++count_;
    if (shown_.size() < limit_) {
        // The input's own bytes are quoted in `what`: none of them may reach the terminal raw.
        shown_.push_back(VisibleText(fileName_ + ":" + std::to_string(line) + ": " +
                                     std::string(field) + ": " + std::string(what)));
    }
}

void ImportProblems::Report(std::ostream& err) const {
    for (const std::string& line : shown_) err << line << '\n';
    // With a limit of 20 and 23 problems added, 20 are printed in full and this line says "3 more
    // problems".
    if (count_ > static_cast<std::int64_t>(shown_.size())) {
        const std::int64_t more = count_ - static_cast<std::int64_t>(shown_.size());
        err << VisibleText(fileName_) << ": " << more
            << (more == 1 ? " more problem\n" : " more problems\n");
    }
}

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// How a value came: any text (csv, tsv) or a JSON value of one kind.
enum class Kind { Text, String, Integer, Number, Null, Other };

// One value before conversion. `kind` and `text` mean something only while `present` is true,
// because rows are reset by clearing that flag alone, which lets the strings keep their storage.
struct RawValue {
    bool present = false;
    Kind kind = Kind::Text;
    std::string text;
};
using RawRow = std::array<RawValue, kColumnCount>;

// `field` counts from 1, so field 3 is index 2, softwareType. The order here has to agree with the
// field numbers FieldWidth takes and with the order of the text columns.
std::string& TextMember(CollectionRecord& r, int field) {
    std::string* members[8] = {&r.name,  &r.company,  &r.softwareType, &r.year,
                               &r.disks, &r.diskType, &r.video,        &r.sound};
    return *members[field - 1];
}

// The integer an integral JSON number stands for (1.0, 2e1), as text; nothing for 1.5.
std::optional<std::string> IntegralText(const std::string& number) {
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    // The bound keeps the cast to long long in range, and being written as a negated "less than"
    // it turns away a NaN too. "2e1" becomes 20 and then "20"; "1.5" differs from its truncation
    // and gives nothing.
    if (!(std::fabs(value) < 1e18) || value != std::trunc(value)) return std::nullopt;
    return std::to_string(static_cast<long long>(value));
}

// `place` names the row where a line may hold many (JSON's ".[2]"), else is empty.
bool ConvertRow(const RawRow& raw, std::int64_t line, const std::string& place,
                ImportProblems& problems, ImportRow& out) {
    out.line = line;
    out.recordNo = 0;
    // Emptied in place: the texts keep their room from row to row.
    for (int field = 1; field <= kTextFieldCount; ++field)
        TextMember(out.record, field).assign(static_cast<std::size_t>(FieldWidth(field)), ' ');
    out.record.inventoryNo = 0;
    out.record.price = 0;
    bool ok = true;
    std::string why;
    // The loop carries on after a bad column, so one pass reports all the faults of a row; `ok`
    // only remembers that there was one.
    for (int c = 0; c < kColumnCount; ++c) {
        const RawValue& v = raw[static_cast<std::size_t>(c)];
        out.given[static_cast<std::size_t>(c)] = v.present;
        // A JSON null counts as given but leaves the blank text or zero set above. An absent
        // column has the same contents and differs only in `given`.
        if (!v.present || v.kind == Kind::Null) continue;
        // An empty `why` after the conversion is the sign of success, so a reason left by an
        // earlier column would condemn this one.
        why.clear();
        // Only the two integer columns read a value as an integer.
        std::optional<std::string> integral;
        // The empty branch leaves `integral` unset for price and text columns. For the two integer
        // columns an unset `integral` later means a value of the wrong kind, such as a JSON
        // string.
        if (c != kRecordColumn && c != kInventoryColumn) {
        } else if (v.kind == Kind::Text || v.kind == Kind::Integer) {
            integral = v.text;
        } else if (v.kind == Kind::Number) {
            integral = IntegralText(v.text);
        }
        if (c == kRecordColumn) {
            if (integral) {
                ParseRecordNumber(*integral, out.recordNo, why);
            } else {
                why = v.kind == Kind::Number ? v.text + " is not a record number"
                                             : "expected an integer";
            }
        } else if (c == kInventoryColumn) {
            if (integral) {
                ParseInventory(*integral, out.record.inventoryNo, why);
            } else {
                why =
                    v.kind == Kind::Number ? v.text + " is not an integer" : "expected an integer";
            }
        } else if (c == kPriceColumn) {
            if (v.kind != Kind::Other) {
                ParsePrice(v.text, out.record.price, why);
            } else {
                why = "expected a number";
            }
        } else {
            const int field = c - kFirstTextColumn + 1;
            // A number stands for its own JSON text, as tools that guess types write "disks": 2.
            if (v.kind != Kind::Other) {
                StoredText(v.text, FieldWidth(field), TextMember(out.record, field), why);
            } else {
                why = "expected a text";
            }
        }
        if (!why.empty()) {
            problems.Add(line, place.empty() ? ColumnName(c) : place + ": " + ColumnName(c), why);
            ok = false;
        }
    }
    return ok;
}

// The rows of a table with a header row (csv, tsv): fields come one by one, then the row's end.
class TableRows {
  public:
    TableRows(ImportProblems& problems, const std::function<void(const ImportRow&)>& emit)
        : problems_(problems), emit_(emit) {}

    // The row takes its line from its first field. Fields past the header's width are counted but
    // not stored, so EndRow can report the true number. `kind` is left alone and keeps its
    // default, Text.
    void Field(std::string_view text, std::int64_t line) {
        if (fields_ == 0) rowLine_ = line;
        if (!headerDone_) {
            header_.emplace_back(text);
        } else if (fields_ < columns_.size()) {
            RawValue& v = row_[static_cast<std::size_t>(columns_[fields_])];
            v.present = true;
            v.text.assign(text);
        }
        ++fields_;
    }

    // False when reading must stop.
    bool EndRow() {
        // The count is copied and reset first because both paths below, header and data row, must
        // leave the next row starting at zero.
        const std::size_t fields = fields_;
        fields_ = 0;
        if (!headerDone_) return TakeHeader();
        // A row of the wrong width is dropped whole, since its values may sit under the wrong
        // columns. Reading goes on, as the next row may fit.
        if (fields != columns_.size()) {
            problems_.Add(rowLine_, "row",
                          std::to_string(fields) + " fields where the header has " +
                              std::to_string(columns_.size()));
        } else if (ConvertRow(row_, rowLine_, "", problems_, converted_)) {
            emit_(converted_);
        }
        for (RawValue& v : row_) v.present = false;
        return true;
    }

    bool InRow() const { return fields_ != 0; }

  private:
    // Turns the header names into `columns_`, so that position i in a later row goes to column
    // columns_[i]. All names are checked before it returns, so several bad ones are reported
    // together; any bad one makes the result false, which ends the reading before a data row is
    // taken.
    bool TakeHeader() {
        headerDone_ = true;
        bool ok = true;
        std::array<bool, kColumnCount> seen{};
        for (const std::string& name : header_) {
            const std::optional<int> column = FindColumn(name);
            if (!column) {
                problems_.Add(rowLine_, "header", "unknown column \"" + name + "\"");
                ok = false;
            } else if (seen[static_cast<std::size_t>(*column)]) {
                problems_.Add(rowLine_, "header", "column \"" + name + "\" given twice");
                ok = false;
            } else {
                seen[static_cast<std::size_t>(*column)] = true;
                columns_.push_back(*column);
            }
        }
        header_.clear();
        return ok;
    }

    ImportProblems& problems_;
    const std::function<void(const ImportRow&)>& emit_;
    bool headerDone_ = false;
    std::vector<std::string> header_;
    // Column numbers in the order of the header, filled once by TakeHeader and then the width each
    // data row must have.
    std::vector<int> columns_;
    RawRow row_;
    ImportRow converted_;
    std::size_t fields_ = 0;
    std::int64_t rowLine_ = 1;
};

// A short last read sets the stream's fail state but its bytes still count, so callers go by the
// size returned: the next call gives 0, and that is the end.
std::size_t ReadChunk(std::istream& in, char* buffer) {
    in.read(buffer, static_cast<std::streamsize>(kChunk));
    return static_cast<std::size_t>(in.gcount());
}

// Moves `data` and `size` past the mark together. It is meant for the first chunk only: the same
// three bytes further on are part of the text.
bool SkipByteOrderMark(const char*& data, std::size_t& size) {
    if (size >= 3 && static_cast<unsigned char>(data[0]) == 0xEF &&
        static_cast<unsigned char>(data[1]) == 0xBB &&
        static_cast<unsigned char>(data[2]) == 0xBF) {
        data += 3;
        size -= 3;
        return true;
    }
    return false;
}

// libcsv's parser, kept from trimming spaces: a leading space is part of a text.
struct CsvReading {
    TableRows rows;
    std::int64_t line = 1;
    bool stop = false;
};

int NoSpaces(unsigned char) {
    return 0;
}

void CsvField(void* text, std::size_t length, void* data) {
    auto* reading = static_cast<CsvReading*>(data);
    if (reading->stop) return;
    reading->rows.Field(std::string_view(text ? static_cast<const char*>(text) : "", length),
                        reading->line);
}

void CsvRowEnd(int, void* data) {
    auto* reading = static_cast<CsvReading*>(data);
    // csv_parse cannot be halted from a callback and runs on to the end of its piece, so after a
    // refused header both callbacks must ignore what still arrives.
    if (reading->stop) return;
    if (!reading->rows.EndRow()) reading->stop = true;
}

void ReadCsv(std::istream& in, ImportProblems& problems,
             const std::function<void(const ImportRow&)>& emit) {
    csv_parser parser{};
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
        problems.Add(1, "csv", "the reader could not start");
        return;
    }
    // The parser itself lives on the stack; the pointer is there to run csv_free on each way out,
    // which releases the buffer libcsv allocated.
    std::unique_ptr<csv_parser, void (*)(csv_parser*)> owned(&parser, csv_free);
    csv_set_space_func(&parser, NoSpaces);
    CsvReading reading{TableRows(problems, emit)};
    std::vector<char> buffer(kChunk);
    bool first = true;
    std::int64_t lastLine = 1;
    const auto malformed = [&] {
        problems.Add(reading.line, "csv", "malformed line (a stray or unclosed quote)");
        reading.stop = true;
    };
    while (!reading.stop) {
        std::size_t size = ReadChunk(in, buffer.data());
        if (size == 0) break;
        const char* data = buffer.data();
        if (first) SkipByteOrderMark(data, size);
        first = false;
        // Fed a line at a time, so that each row knows the line it starts on.
        while (size > 0 && !reading.stop) {
            const void* newline = std::memchr(data, '\n', size);
            const std::size_t piece =
                newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - data) + 1
                        : size;
            // In strict mode libcsv stops at a misplaced quote and returns how many bytes it took,
            // so a count short of `piece` means failure.
            if (csv_parse(&parser, data, piece, CsvField, CsvRowEnd, &reading) != piece) {
                malformed();
                break;
            }
            // entry_pos is the length of the value still being gathered. Checking it between
            // pieces stops an unclosed quote from pulling the rest of a large input into memory.
            if (parser.entry_pos > kMaxValueBytes) {
                problems.Add(reading.line, "csv",
                             "a value longer than " + std::to_string(kMaxValueBytes) + " bytes");
                reading.stop = true;
                break;
            }
            lastLine = reading.line;
            if (newline) ++reading.line;
            data += piece;
            size -= piece;
        }
    }
    // csv_fini also delivers a last row that has no line break, so leaving it out would lose that
    // row. After a stop it is skipped, as the problem is already recorded.
    if (!reading.stop && csv_fini(&parser, CsvField, CsvRowEnd, &reading) != 0)
        problems.Add(lastLine, "csv", "a quoted value is never closed");
}

// Hands each line of the input to `take` (the BOM and the line feed off), `line` its number,
// until the end or `stop`; a line longer than kMaxLineBytes stops it with a problem.
template <typename Take>
void ReadLines(std::istream& in, ImportProblems& problems, const char* format, std::int64_t& line,
               bool& stop, const Take& take) {
    std::vector<char> buffer(kChunk);
    std::string current;
    bool first = true;
    while (!stop) {
        std::size_t size = ReadChunk(in, buffer.data());
        if (size == 0) break;
        const char* data = buffer.data();
        if (first) SkipByteOrderMark(data, size);
        first = false;
        while (size > 0 && !stop) {
            const void* newline = std::memchr(data, '\n', size);
            const std::size_t piece =
                newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - data) : size;
            // Tested before the append, so `current` never grows past the limit even when a line
            // spans many chunks.
            if (current.size() + piece > kMaxLineBytes) {
                problems.Add(line, format,
                             "a line longer than " + std::to_string(kMaxLineBytes) + " bytes");
                stop = true;
                break;
            }
            current.append(data, piece);
            // The line goes on in the next chunk: what was read stays in `current`, and `take` is
            // not called until the line feed turns up.
            if (!newline) break;
            take(std::string_view(current));
            current.clear();
            ++line;
            data += piece + 1;
            size -= piece + 1;
        }
    }
    // A last line without a line feed is still a line.
    if (!stop && !current.empty()) take(std::string_view(current));
}

void ReadTsv(std::istream& in, ImportProblems& problems,
             const std::function<void(const ImportRow&)>& emit) {
    TableRows rows(problems, emit);
    std::int64_t line = 1;
    bool stop = false;
    std::string unquoted;
    const auto take = [&](std::string_view text) {
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (text.empty()) return;
        // `start` may equal the size after a trailing tab. "a<tab>" then yields "a" and an empty
        // second field, which keeps the row as wide as its header.
        for (std::size_t start = 0;;) {
            if (start < text.size() && text[start] == '"') {
                // A quoted field: to the quote that is not doubled, then a tab or the end.
                unquoted.clear();
                std::size_t at = start + 1;
                for (;;) {
                    const std::size_t quote = text.find('"', at);
                    if (quote == std::string_view::npos) {
                        problems.Add(line, "tsv", "a quoted value is not closed on its line");
                        stop = true;
                        return;
                    }
                    unquoted.append(text.substr(at, quote - at));
                    // For "a""b" with its outer quotes, the quote at 2 is followed by another, so
                    // one is kept and the search resumes at 4; the quote at 5 ends the field as
                    // a"b.
                    if (quote + 1 < text.size() && text[quote + 1] == '"') {
                        unquoted += '"';
                        at = quote + 2;
                        continue;
                    }
                    at = quote + 1;
                    break;
                }
                if (at < text.size() && text[at] != '\t') {
                    problems.Add(line, "tsv", "malformed line (text after a closing quote)");
                    stop = true;
                    return;
                }
                rows.Field(unquoted, line);
                if (at >= text.size()) break;
                start = at + 1;
                continue;
            }
            const std::size_t tab = text.find('\t', start);
            rows.Field(text.substr(start, tab == std::string_view::npos ? text.npos : tab - start),
                       line);
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        // Reached only when the whole line was split; the malformed cases return earlier, so no
        // half-read row is converted.
        if (!rows.EndRow()) stop = true;
    };
    ReadLines(in, problems, "tsv", line, stop, take);
}

// A stream buffer over the input that knows the line it has reached and refuses a stretch of
// more than kMaxValueBytes + kChunk bytes without a mark, so that the JSON reader never holds
// a huge token.
class JsonInput : public std::streambuf {
  public:
    explicit JsonInput(std::istream& in) : in_(in), chunk_(kChunk) {}

    // Counts only the line feeds between the last call and the current position, so calling it for
    // each problem does not rescan the chunk.
    std::int64_t Line() {
        for (const char* p = counted_; p < gptr(); ++p) lines_ += *p == '\n';
        counted_ = gptr();
        return lines_;
    }
    // Records the current position in the whole input, `base_` being the bytes of earlier chunks.
    // JsonRows calls it at each event, so the distance from the mark is the stretch read without
    // one.
    void Mark() { mark_ = base_ + (gptr() - eback()); }
    bool tooLong() const { return tooLong_; }

  protected:
    int_type underflow() override {
        if (gptr() && gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (eback()) {
            // The rest of the old chunk must be counted before ReadChunk overwrites it, and
            // `base_` advanced by its length, or both line numbers and marks would fall behind.
            Line();
            base_ += egptr() - eback();
        }
        if (base_ - mark_ > static_cast<std::int64_t>(kMaxValueBytes)) {
            // The parser sees a plain end of input here; the flag lets parse_error tell this from
            // a file that really ends early.
            tooLong_ = true;
            return traits_type::eof();
        }
        const std::size_t n = ReadChunk(in_, chunk_.data());
        if (n == 0) return traits_type::eof();
        setg(chunk_.data(), chunk_.data(), chunk_.data() + n);
        counted_ = chunk_.data();
        return traits_type::to_int_type(*gptr());
    }

  private:
    std::istream& in_;
    std::vector<char> chunk_;
    std::int64_t base_ = 0;
    std::int64_t mark_ = 0;
    std::int64_t lines_ = 1;
    const char* counted_ = nullptr;
    bool tooLong_ = false;
};

using Json = nlohmann::json;

// The rows of JSON: an array of objects, or (`oneRow`, for JSON Lines) one object alone.
class JsonRows {
  public:
    // The rows of a whole JSON file, read through `input`, which knows the line reached.
    JsonRows(JsonInput& input, ImportProblems& problems,
             const std::function<void(const ImportRow&)>& emit)
        : input_(&input), problems_(problems), emit_(emit), oneRow_(false), depth_(0) {}
    // The one row of a line of JSON Lines.
    JsonRows(std::int64_t line, ImportProblems& problems,
             const std::function<void(const ImportRow&)>& emit)
        : line_(line), problems_(problems), emit_(emit), oneRow_(true), depth_(1) {}

    bool null() { return Value(Kind::Null, ""); }
    bool boolean(bool) { return Value(Kind::Other, ""); }
    bool number_integer(Json::number_integer_t v) {
        return Value(Kind::Integer, std::to_string(v));
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        return Value(Kind::Integer, std::to_string(v));
    }
    // The number's own text is passed on rather than the double, so a text column gets "1.50" as
    // written and IntegralText can judge values such as 2e1.
    bool number_float(Json::number_float_t, const Json::string_t& text) {
        return Value(Kind::Number, text);
    }
    bool string(Json::string_t& text) { return Value(Kind::String, text); }
    // JSON text has no binary values; the SAX interface of nlohmann::json requires the method all
    // the same.
    bool binary(Json::binary_t&) { return Value(Kind::Other, ""); }

    bool start_object(std::size_t) {
        Mark();
        // Depth 1 is the only place a row may begin. Clearing the `present` flags is needed as
        // `row_` is reused, and key() would otherwise take the last row's columns for duplicates.
        if (depth_ == 1) {
            depth_ = 2;
            rowLine_ = Line();
            place_ = oneRow_ ? "" : ".[" + std::to_string(rows_) + "]";
            ++rows_;
            for (RawValue& v : row_) v.present = false;
            column_ = -1;
            return true;
        }
        return Structure(depth_ == 0 ? "the file must be an array of objects"
                                     : "a row must be an object of values");
    }
    // An unknown or repeated name is reported and its value then discarded, by way of a negative
    // `column_`. Returning true lets the rest of the row be checked too.
    bool key(Json::string_t& name) {
        Mark();
        const std::optional<int> column = FindColumn(name);
        if (!column) {
            problems_.Add(Line(), place_.empty() ? "row" : place_,
                          "unknown column \"" + name + "\"");
            column_ = -2;
        } else if (row_[static_cast<std::size_t>(*column)].present) {
            problems_.Add(Line(), Place(name), "given twice");
            column_ = -2;
        } else {
            column_ = *column;
        }
        return true;
    }
    bool end_object() {
        Mark();
        // Back to the array level: the object closing here is always a row, since start_object
        // refuses a deeper one and ends the parse.
        depth_ = 1;
        if (ConvertRow(row_, rowLine_, place_, problems_, converted_)) emit_(converted_);
        return true;
    }
    bool start_array(std::size_t) {
        Mark();
        if (depth_ == 0) {
            depth_ = 1;
            return true;
        }
        return Structure("a row must be an object of values");
    }
    bool end_array() {
        Mark();
        depth_ = 0;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        if ((input_ && input_->tooLong())) {
            problems_.Add(Line(), "json",
                          "more than " + std::to_string(kMaxValueBytes) + " bytes in one value");
            return false;
        }
        std::string message = error.what();
        const std::size_t colon = message.find(": ");
        if (colon != std::string::npos) message = message.substr(colon + 2);
        problems_.Add(Line(), "json", message);
        return false;
    }

  private:
    std::string Place(const std::string& field) const {
        return place_.empty() ? field : place_ + ": " + field;
    }
    bool Value(Kind kind, const std::string& text) {
        Mark();
        if (depth_ == 0) return Structure("the file must be an array of objects");
        // A bare value among the rows, such as the 5 in [5, {}], is a problem but leaves the
        // structure intact, so parsing continues.
        if (depth_ == 1) {
            problems_.Add(Line(), "row", "a row must be an object of values");
            return true;
        }
        if (column_ >= 0) {
            RawValue& v = row_[static_cast<std::size_t>(column_)];
            v.present = true;
            v.kind = kind;
            v.text = text;
        }
        return true;
    }
    bool Structure(const char* what) {
        problems_.Add(Line(), depth_ == 0 ? "json" : "row", what);
        return false;
    }

    std::int64_t Line() { return input_ ? input_->Line() : line_; }
    void Mark() {
        if (input_) input_->Mark();
    }

    JsonInput* input_ = nullptr;
    std::int64_t line_ = 1;
    ImportProblems& problems_;
    const std::function<void(const ImportRow&)>& emit_;
    bool oneRow_;
    // 0 outside the array, 1 where a row is expected, 2 inside a row. A JSON Lines reader starts
    // at 1, so its line is taken as the row itself.
    int depth_;
    int column_ = -1;
    RawRow row_;
    ImportRow converted_;
    std::int64_t rowLine_ = 1;
    std::int64_t rows_ = 0;
    std::string place_;
};

void ReadJson(std::istream& in, ImportProblems& problems,
              const std::function<void(const ImportRow&)>& emit) {
    JsonInput input(in);
    std::istream stream(&input);
    // An empty file is an empty collection, as an empty csv is.
    if (stream.peek() == std::char_traits<char>::eof() && !input.tooLong()) return;
    JsonRows rows(input, problems, emit);
    // The result can be dropped because each handler that returns false has already added its
    // problem.
    Json::sax_parse(stream, &rows);
}

// JSON Lines: one object a line, each read on its own, blank lines skipped.
void ReadJsonLines(std::istream& in, ImportProblems& problems,
                   const std::function<void(const ImportRow&)>& emit) {
    std::int64_t line = 1;
    bool stop = false;
    ReadLines(in, problems, "jsonl", line, stop, [&](std::string_view text) {
        if (text.find_first_not_of(" \t\r") == std::string_view::npos) return;
        JsonRows rows(line, problems, emit);
        // False means broken syntax or nesting, and the remaining lines are left unread. A value
        // that fails conversion still parses as true, so the next line is read.
        if (!Json::sax_parse(text.begin(), text.end(), &rows)) stop = true;
    });
}

}  // namespace

// Returns normally on bad input: the caller learns of faults from `problems`, and rows emitted
// before a stop have already reached `row`.
void ReadExchange(std::istream& in, ExchangeFormat format, ImportProblems& problems,
                  const std::function<void(const ImportRow&)>& row) {
    switch (format) {
        case ExchangeFormat::Csv:
            ReadCsv(in, problems, row);
            break;
        case ExchangeFormat::Tsv:
            ReadTsv(in, problems, row);
            break;
        case ExchangeFormat::Json:
            ReadJson(in, problems, row);
            break;
        case ExchangeFormat::JsonLines:
            ReadJsonLines(in, problems, row);
            break;
        case ExchangeFormat::Html:
            break;  // a page is not read back: import does not offer it
    }
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "exchange/exchange_json_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_input.h"
#include "exchange/exchange_raw_row.h"

namespace tally {

namespace {

// A stream buffer over the input that knows the line it has reached and refuses a stretch of
// more than kMaxValueBytes + kExchangeChunk bytes without a mark, so that the JSON reader never
// holds a huge token.
class JsonInput : public std::streambuf {
  public:
    explicit JsonInput(std::istream& in) : in_(in), chunk_(kExchangeChunk) {}

    std::int64_t Line() {
        for (const char* p = counted_; p < gptr(); ++p) lines_ += *p == '\n';
        counted_ = gptr();
        return lines_;
    }
    void Mark() { mark_ = base_ + (gptr() - eback()); }
    bool tooLong() const { return tooLong_; }
    // The last bytes taken from the input (up to four), for a look at the number just read.
    std::string_view Taken() {
        const std::size_t inChunk = eback() ? static_cast<std::size_t>(gptr() - eback()) : 0;
        if (inChunk >= 4) return std::string_view(gptr() - 4, 4);
        taken_.assign(tail_);
        taken_.append(eback() ? eback() : "", inChunk);
        if (taken_.size() > 4) taken_.erase(0, taken_.size() - 4);
        return taken_;
    }

  protected:
    int_type underflow() override {
        if (gptr() && gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (eback()) {
            Line();
            base_ += egptr() - eback();
            const std::size_t size = static_cast<std::size_t>(egptr() - eback());
            tail_.assign(egptr() - std::min<std::size_t>(size, 4), std::min<std::size_t>(size, 4));
        }
        if (base_ - mark_ > static_cast<std::int64_t>(kMaxValueBytes)) {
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
    std::string tail_;
    std::string taken_;
};

// Whether the integer the JSON reader has just read was written "-0", from the bytes it took
// last: the number, then the byte after it unless the input ended there. An integer is
// -?(0|[1-9][0-9]*), so "-0" can only be that.
bool WasNegativeZero(std::string_view taken) {
    if (!taken.empty() && (taken.back() < '0' || taken.back() > '9')) taken.remove_suffix(1);
    return taken.ends_with("-0");
}

// An iterator over a line of JSON Lines that leaves in `*at` how far it has come, so that the
// handler can look at the bytes of the number just read.
class TrackedChars {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackedChars(const char* p, const char** at) : p_(p), at_(at) {}
    reference operator*() const { return *p_; }
    TrackedChars& operator++() {
        *at_ = ++p_;
        return *this;
    }
    TrackedChars operator++(int) {
        TrackedChars before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackedChars& other) const { return p_ == other.p_; }
    bool operator!=(const TrackedChars& other) const { return p_ != other.p_; }

  private:
    const char* p_;
    const char** at_;
};

using Json = nlohmann::json;

// The rows of JSON: an array of objects, or (`oneRow`, for JSON Lines) one object alone.
class JsonRows {
  public:
    // The rows of a whole JSON file, read through `input`, which knows the line reached.
    JsonRows(JsonInput& input, ImportProblems& problems,
             const std::function<void(const ImportRow&)>& emit)
        : input_(&input), problems_(problems), emit_(emit), oneRow_(false), depth_(0) {}
    // The one row of a line of JSON Lines, `text`, which the reader has read up to `*at`.
    JsonRows(std::int64_t line, std::string_view text, const char* const* at,
             ImportProblems& problems, const std::function<void(const ImportRow&)>& emit)
        : line_(line),
          lineText_(text),
          lineAt_(at),
          problems_(problems),
          emit_(emit),
          oneRow_(true),
          depth_(1) {}

    bool null() { return Value(Kind::Null, ""); }
    bool boolean(bool) { return Value(Kind::Other, ""); }
    bool number_integer(Json::number_integer_t v) {
        // -0 keeps its sign, as a price may carry it (jq writes -0.0 so).
        if (v == 0 && WasNegativeZero(Taken())) return Value(Kind::Integer, "-0");
        return Value(Kind::Integer, std::to_string(v));
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        return Value(Kind::Integer, std::to_string(v));
    }
    bool number_float(Json::number_float_t, const Json::string_t& text) {
        return Value(Kind::Number, text);
    }
    bool string(Json::string_t& text) { return Value(Kind::String, text); }
    bool binary(Json::binary_t&) { return Value(Kind::Other, ""); }

    bool start_object(std::size_t) {
        Mark();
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
    bool parse_error(std::size_t, const std::string& lastToken,
                     const nlohmann::detail::exception& error) {
        if ((input_ && input_->tooLong())) {
            problems_.Add(Line(), "json",
                          "more than " + std::to_string(kMaxValueBytes) + " bytes in one value");
            return false;
        }
        // The library's own words for a number past a double's range name its exception.
        constexpr int kNumberOverflow = 406;
        if (error.id == kNumberOverflow) {
            problems_.Add(Line(), "json", "a number too large to read: " + lastToken);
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
        if (depth_ == 1) {
            problems_.Add(Line(), "row", "a row must be an object of values");
            return true;
        }
        if (column_ >= 0) {
            RawValue& v = row_[static_cast<std::size_t>(column_)];
            v.present = true;
            v.kind = kind;
            v.own = text;
            v.text = v.own;
        }
        return true;
    }
    bool Structure(const char* what) {
        problems_.Add(Line(), depth_ == 0 ? "json" : "row", what);
        return false;
    }

    std::int64_t Line() { return input_ ? input_->Line() : line_; }
    std::string_view Taken() {
        if (input_) return input_->Taken();
        const std::size_t reached = static_cast<std::size_t>(*lineAt_ - lineText_.data());
        const std::size_t from = reached > 4 ? reached - 4 : 0;
        return lineText_.substr(from, reached - from);
    }
    void Mark() {
        if (input_) input_->Mark();
    }

    JsonInput* input_ = nullptr;
    std::int64_t line_ = 1;
    std::string_view lineText_;
    const char* const* lineAt_ = nullptr;
    ImportProblems& problems_;
    const std::function<void(const ImportRow&)>& emit_;
    bool oneRow_;
    int depth_;
    int column_ = -1;
    RawRow row_;
    ImportRow converted_;
    std::int64_t rowLine_ = 1;
    std::int64_t rows_ = 0;
    std::string place_;
};

}  // namespace

void ReadJson(std::istream& in, ImportProblems& problems,
              const std::function<void(const ImportRow&)>& emit) {
    JsonInput input(in);
    std::istream stream(&input);
    // An empty file is an empty collection, as an empty csv is.
    if (stream.peek() == std::char_traits<char>::eof() && !input.tooLong()) return;
    JsonRows rows(input, problems, emit);
    Json::sax_parse(stream, &rows);
}

// JSON Lines: one object a line, each read on its own, blank lines skipped.
void ReadJsonLines(std::istream& in, ImportProblems& problems,
                   const std::function<void(const ImportRow&)>& emit) {
    std::int64_t line = 1;
    bool stop = false;
    ReadLines(in, problems, "jsonl", line, stop, [&](std::string_view text) {
        if (text.find_first_not_of(" \t\r") == std::string_view::npos) return;
        const char* at = text.data();
        JsonRows rows(line, text, &at, problems, emit);
        if (!Json::sax_parse(TrackedChars(text.data(), &at),
                             TrackedChars(text.data() + text.size(), &at), &rows))
            stop = true;
    });
}

}  // namespace tally

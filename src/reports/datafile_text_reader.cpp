// SPDX-License-Identifier: MIT
#include "reports/datafile_text_reader.h"

namespace tally {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Folds ASCII letters only, whatever the locale; bytes of 0x80 and above stay as they are.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return text;
}

// The text as UTF-8: well-formed sequences kept, any other byte read as ISO-8859-1.
std::string AsUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // char may be signed, and then a byte such as 0xE9 would be negative and fail the range tests.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned lead = byte(i);
        // The sequence length the lead byte announces; 0 for a byte that cannot lead one, such as
        // a stray continuation byte.
        std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
        if (length > 1 && i + length <= text.size()) {
            // Setting length to 0 also ends the loop, and sends the lead byte alone to the
            // ISO-8859-1 branch; the bytes after it are then judged afresh.
            for (std::size_t k = 1; k < length; ++k)
                if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) length = 0;
        } else if (length > 1) {
            length = 0;
        }
        if (length == 0) {
            // Only bytes of 0x80 and above get here, and two UTF-8 bytes hold any of them: 0xE9
            // gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9, which is "é".
            out += static_cast<char>(0xC0 | (lead >> 6));
            out += static_cast<char>(0x80 | (lead & 0x3F));
            ++i;
            continue;
        }
        out.append(text, i, length);
        i += length;
    }
    return out;
}

}  // namespace

// Reports the line where the current token starts. Faults of a whole block are thrown with
// blockLine_ instead.
void DatafileTextReader::Fail(const std::string& why) const {
    throw DatafileError(tokenLine_, why);
}

// Cuts the bytes into tokens and gives each to Take as it ends. state_ and token_ outlive the
// call, so a word or string split between two blocks carries on in the next.
void DatafileTextReader::Feed(const char* bytes, std::size_t length, bool last) {
    for (std::size_t i = 0; i < length; ++i) {
        const char c = bytes[i];
        switch (state_) {
            case State::InString:
                if (c == '"') {
                    state_ = State::Between;
                    Take(Token::String);
                } else if (c == '\\') {
                    state_ = State::InStringEscape;
                } else if (c == '\n') {
                    Fail("a line ends inside a quoted value");
                } else {
                    token_ += c;
                }
                continue;
            case State::InStringEscape:
                if (c == '\n') Fail("a line ends inside a quoted value");
                // Only a quote or another backslash is escaped; before any other character the
                // backslash is kept, so "C:\games" stays whole.
                if (c != '"' && c != '\\') token_ += '\\';
                token_ += c;
                state_ = State::InString;
                continue;
            case State::InWord:
                if (!IsSpace(c) && c != '(' && c != ')' && c != '"') {
                    token_ += c;
                    continue;
                }
                // The character that ends a word is not part of it and is handled below: "rom("
                // gives the word, then the Open token.
                state_ = State::Between;
                Take(Token::Word);
                break;
            case State::Between:
                break;
        }
        // The one place lines are counted, which is enough: a newline inside a string fails, and
        // one that ends a word comes through here after the word was taken.
        if (c == '\n') ++line_;
        if (IsSpace(c)) continue;
        tokenLine_ = line_;
        token_.clear();
        if (c == '(') {
            Take(Token::Open);
        } else if (c == ')') {
            Take(Token::Close);
        } else if (c == '"') {
            state_ = State::InString;
        } else {
            token_ += c;
            state_ = State::InWord;
        }
    }
    if (!last) return;
    // A word has no closing mark, so one that ends with the input is still waiting and must be
    // taken before the checks below.
    if (state_ == State::InWord) {
        state_ = State::Between;
        Take(Token::Word);
    }
    if (state_ != State::Between) Fail("the list ends inside a quoted value");
    if (named_) throw DatafileError(blockLine_, "\"" + block_ + "\" is not followed by (");
    if (depth_ > 0) throw DatafileError(blockLine_, "the block that begins here is never closed");
}

void DatafileTextReader::Take(Token token) {
    if (depth_ == 0) {
        if (named_) {
            if (token != Token::Open)
                throw DatafileError(blockLine_, "\"" + block_ + "\" is not followed by (");
            named_ = false;
            depth_ = 1;
            key_.clear();
            // A fresh entry, so a field this block lacks does not keep the previous block's value.
            entry_ = DatafileEntry{};
            entry_.line = blockLine_;
            return;
        }
        if (token == Token::Word) {
            block_ = token_;
            kind_ = Lower(token_);
            named_ = true;
            blockLine_ = tokenLine_;
            return;
        }
        Fail(token == Token::Close ? "a ) that closes no block"
                                   : "expected the name of a block (game, machine ...)");
    }
    // Nested blocks are only counted through: "rom ( a ( b ) )" takes depth_ from 1 to 2, 3, 2 and
    // back to 1. Parentheses inside quotes are part of a String token and do not count.
    if (depth_ > 1) {
        if (token == Token::Open) ++depth_;
        if (token == Token::Close) --depth_;
        return;
    }
    // In a top-level block: keys and their values.
    switch (token) {
        case Token::Open:
            ++depth_;  // a nested block (rom, disk ...), or a key's value that is one
            // The nested block's name was read as a key; left in place, it would take the next
            // word after the block as its value.
            key_.clear();
            return;
        case Token::Close:
            if (!key_.empty()) Fail("\"" + key_ + "\" has no value");
            depth_ = 0;
            if (kind_ == "game" || kind_ == "machine" || kind_ == "resource") sink_.Entry(entry_);
            return;
        case Token::Word:
        case Token::String:
            // Words and strings come in pairs, key then value. A word has at least one character,
            // so an empty key_ surely means that none is waiting, while an empty quoted value is
            // still accepted.
            if (key_.empty()) {
                if (token == Token::String) Fail("a quoted value where a key belongs");
                key_ = Lower(token_);
                return;
            }
            Value(AsUtf8(token_));
            key_.clear();
            return;
    }
}

// A key given twice in an entry keeps its last value, and an unknown key is dropped. The header's
// block fills no entry; its name goes straight to the sink.
void DatafileTextReader::Value(const std::string& value) {
    if (kind_ == "clrmamepro") {
        if (key_ == "name") sink_.ListName(value);
        return;
    }
    if (key_ == "name") entry_.name = value;
    if (key_ == "description") entry_.description = value;
    if (key_ == "year") entry_.year = value;
    if (key_ == "manufacturer") entry_.manufacturer = value;
}

}  // namespace tally

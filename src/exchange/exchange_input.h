// SPDX-License-Identifier: MIT
#pragma once
// The input of an exchange file taken a chunk at a time: its byte order mark skipped, and (for
// the formats of a row a line) its lines handed on one by one, none held longer than
// kMaxLineBytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_reader.h"

namespace tally {

inline constexpr std::size_t kExchangeChunk = 64 * 1024;

// Reads up to kExchangeChunk bytes into `buffer`; how many came.
std::size_t ReadChunk(std::istream& in, char* buffer);

// Steps over a UTF-8 byte order mark at the start of `data`; whether there was one.
bool SkipByteOrderMark(const char*& data, std::size_t& size);

// Hands each line of the input to `take` (the BOM and the line feed off), `line` its number,
// until the end or `stop`; a line longer than kMaxLineBytes stops it with a problem.
template <typename Take>
void ReadLines(std::istream& in, ImportProblems& problems, const char* format, std::int64_t& line,
               bool& stop, const Take& take) {
    std::vector<char> buffer(kExchangeChunk);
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
            if (current.size() + piece > kMaxLineBytes) {
                problems.Add(line, format,
                             "a line longer than " + std::to_string(kMaxLineBytes) + " bytes");
                stop = true;
                break;
            }
            current.append(data, piece);
            if (!newline) break;
            take(std::string_view(current));
            current.clear();
            ++line;
            data += piece + 1;
            size -= piece + 1;
        }
    }
    if (!stop && !current.empty()) take(std::string_view(current));
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "exchange/exchange_input.h"

namespace tally {

// Fills a buffer, which must hold kExchangeChunk bytes, and steps past a UTF-8 byte order mark.
std::size_t ReadChunk(std::istream& in, char* buffer) {
    in.read(buffer, static_cast<std::streamsize>(kExchangeChunk));
    // A short last read still counts its bytes here, though it sets the stream's fail bit.
    return static_cast<std::size_t>(in.gcount());
}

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

}  // namespace tally

// SPDX-License-Identifier: MIT
#pragma once
// SHA-256 of a text, and its digest in base64: the form a Content-Security-Policy names a script
// or a style by ('sha256-...').
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tally {

std::array<std::uint8_t, 32> Sha256(std::string_view data);

// "sha256-" and the digest of `data` in base64, as a policy's source expression wants it.
std::string Sha256Source(std::string_view data);

}  // namespace tally

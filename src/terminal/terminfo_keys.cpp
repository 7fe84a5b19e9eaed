// SPDX-License-Identifier: MIT
#include "terminal/terminfo_keys.h"

#include "machine/key_table.h"
#include "terminal/terminfo_probes.h"

namespace tally {

// Looks up each row's capability in table order and pairs the sequence with that row's key; a row
// with an empty string adds no binding.
std::vector<InputDecoder::KeyBinding> TerminfoKeyBindings() {
    std::vector<InputDecoder::KeyBinding> bindings;
    for (const TerminfoKey& key : TerminfoKeys()) {
        std::string sequence = TerminfoString(key.capability.c_str());
        if (!sequence.empty()) bindings.push_back({std::move(sequence), key.key});
    }
    return bindings;
}

}  // namespace tally

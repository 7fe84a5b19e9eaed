// SPDX-License-Identifier: MIT
#include "terminal/terminfo_keys.h"

#include "machine/key_table.h"
#include "terminal/terminfo_probes.h"

namespace tally {

std::vector<InputDecoder::KeyBinding> TerminfoKeyBindings() {
    std::vector<InputDecoder::KeyBinding> bindings;
    for (const KeyRow& row : KeyTable()) {
        if (row.terminfo == nullptr || !HasString(row.terminfo)) continue;
        bindings.push_back({TerminfoString(row.terminfo), row.Key()});
    }
    return bindings;
}

}  // namespace tally

// SPDX-License-Identifier: MIT
#include "terminal/terminfo_keys.h"

#include "machine/key_table.h"
#include "terminal/terminfo_probes.h"

namespace tally {

std::vector<InputDecoder::KeyBinding> TerminfoKeyBindings() {
    std::vector<InputDecoder::KeyBinding> bindings;
    for (const TerminfoKey& key : TerminfoKeys()) {
        if (HasString(key.capability.c_str()))
            bindings.push_back({TerminfoString(key.capability.c_str()), key.key});
    }
    return bindings;
}

}  // namespace tally

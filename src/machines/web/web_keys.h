#pragma once

#include <string_view>

#include "machines/pc_keys.h"

namespace wellenfloh {

// The PC key a browser's key is, by its KeyboardEvent.code (where the key
// lies, whatever the layout).
PcKey PcKeyOfCode(std::string_view code);

// Hands the keys typed on the page since the last call to keys, in the order
// typed.
void TakeTypedKeys(PcKeyboard& keyboard, const KeystrokeSink& keys);

}  // namespace wellenfloh

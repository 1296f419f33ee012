#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machines/shared/machine_controls.h"
#include "machines/shared/pc_keys.h"

namespace wellenfloh {

// What the page tells of its keys, in the order it happened: a key went down
// (its KeyboardEvent.code, where the key lies whatever the layout, and the
// text it typed, or the machine key it is: the page asks wf_machine_key
// while the key's event is its own, to keep the browser from acting on the
// machine's keys), a key went up, or the page lost
// the keys (every key counts as up).
struct PageKey {
  enum { Down, Up, Blur } What = Down;
  std::string Code, Text;
  MachineKey Machine = MachineKey::None;
};

// The PC key a browser's key is, by its code.
PcKey PcKeyOfCode(std::string_view code);
// Shift, Ctrl, Alt, the logo keys and the locks: they change other keys and
// type nothing of their own.
bool IsModifierCode(std::string_view code);
// A key's id for the key repeat.
uint32_t KeyIdOfCode(std::string_view code);

// The oldest news of the page's keys, if there is any.
bool TakePageKey(PageKey& key);

}  // namespace wellenfloh

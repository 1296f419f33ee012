#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machines/shared/machine_controls.h"
#include "machines/shared/pc_keys.h"

namespace wellenfloh {

// What the page tells of its keys, in the order it happened: a key went down
// (its KeyboardEvent.code, where the key lies whatever the layout, and the
// text it typed, or the machine key it is: the page asks the program
// while the key's event is its own, to keep the browser from acting on the
// machine's keys), a key went up, or the page lost
// the keys (every key counts as up).
struct PageKey {
  enum { Down, Up, Blur } What = Down;
  std::string Code, Text;
  MachineKey Machine = MachineKey::None;
};

// {"pushed":..,"back":..,"controls":[{"button":..,"axis":..,"sign":..,
// "code":..,"text":..},..]}: every machine's gamepad mapping, for the
// browser's pads in their standard layout: where each control is (its
// button's number, or -1 and the stick's axis and direction), the code of
// the key it stands for and the text that key types. The stick counts as
// pushed and as back at the percent of its way given.
std::string PadKeysJson();

// The PC key a browser's key is, by its code.
PcKey PcKeyOfCode(std::string_view code);
// Shift, Ctrl, Alt, the logo keys and the locks: they change other keys and
// type nothing of their own.
bool IsModifierCode(std::string_view code);
// A key's id for the key repeat.
uint32_t KeyIdOfCode(std::string_view code);

// The machine key a browser's key is: by its code, the text it types in
// lower case (0 for none) and the modifiers held; meta counts as Alt, so
// that the desktop's own chords stay its own.
MachineKey MachineKeyOfPageKey(std::string_view code, int character, bool ctrl, bool alt);

}  // namespace wellenfloh

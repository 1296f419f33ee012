/*
 * Translates between the browser's key codes and the program's own keys, for the keyboard and for
 * gamepads. A key's code is looked up for its PC key, its repeat id and whether it is a modifier,
 * while the machine keys are settled from code, character and modifiers together. The pad mapping
 * runs the other way: it gives the page a code and text for each pad key, and those codes go
 * through the same lookups when they come back as key news. Apart from constant tables there is no
 * state, so the calls may come in any order.
 */
#include "machines/web/web_keys.h"

#include <cmath>
#include <functional>
#include <iterator>

#include "machines/shared/pad_keys.h"

namespace wellenfloh {
namespace {

struct KeyName {
  std::string_view Code;
  PcKey Pc;
};

// Read in both directions: PcKeyOfCode searches by code, CodeOfPadKey by PC key. Codes are unique
// here, but PC keys are not: both Enter codes give PcKey::Enter.
constexpr KeyName kKeys[] = {
    {"Enter", PcKey::Enter},
    {"NumpadEnter", PcKey::Enter},
    {"Escape", PcKey::Esc},
    {"Backspace", PcKey::Backspace},
    {"Tab", PcKey::Tab},
    {"ArrowUp", PcKey::Up},
    {"ArrowDown", PcKey::Down},
    {"ArrowLeft", PcKey::Left},
    {"ArrowRight", PcKey::Right},
    {"Home", PcKey::Home},
    {"End", PcKey::End},
    {"PageUp", PcKey::PageUp},
    {"PageDown", PcKey::PageDown},
    {"Insert", PcKey::Insert},
    {"Delete", PcKey::Delete},
    {"F1", PcKey::F1},
    {"F2", PcKey::F2},
    {"F3", PcKey::F3},
    {"F4", PcKey::F4},
    {"F5", PcKey::F5},
    {"F6", PcKey::F6},
    {"F7", PcKey::F7},
    {"F8", PcKey::F8},
    {"F9", PcKey::F9},
    {"F10", PcKey::F10},
    {"Numpad0", PcKey::Keypad0},
    {"Numpad1", PcKey::Keypad1},
    {"Numpad2", PcKey::Keypad2},
    {"Numpad3", PcKey::Keypad3},
    {"Numpad4", PcKey::Keypad4},
    {"Numpad5", PcKey::Keypad5},
    {"Numpad6", PcKey::Keypad6},
    {"Numpad7", PcKey::Keypad7},
    {"Numpad8", PcKey::Keypad8},
    {"Numpad9", PcKey::Keypad9},
    {"NumpadDecimal", PcKey::KeypadPeriod},
};

constexpr std::string_view kModifierCodes[] = {
    "ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft",    "AltRight",
    "MetaLeft",  "MetaRight",  "CapsLock",    "NumLock",      "ScrollLock", "AltGraph",
};

// Each of the machine's pad controls in the browser's standard layout: a
// button's number, or the left stick's axis (0 across, 1 down) and the
// direction along it.
struct StandardPadControl {
  PadControl Control;
  int Button;  // -1 for the stick's
  int Axis, Sign;
};

// Indexed by the PadControl's number, so the rows must stand in the enum's order; the assertion
// below checks only their count. Button rows leave axis and sign at 0, so button must be looked at
// first. StickUp is axis 1 with sign -1, as up is negative there.
constexpr StandardPadControl kStandardPad[] = {
    {PadControl::DpadUp, 12, 0, 0},
    {PadControl::DpadDown, 13, 0, 0},
    {PadControl::DpadLeft, 14, 0, 0},
    {PadControl::DpadRight, 15, 0, 0},
    {PadControl::StickUp, -1, 1, -1},
    {PadControl::StickDown, -1, 1, 1},
    {PadControl::StickLeft, -1, 0, -1},
    {PadControl::StickRight, -1, 0, 1},
    {PadControl::A, 0, 0, 0},
    {PadControl::Start, 9, 0, 0},
    {PadControl::Back, 8, 0, 0},
    {PadControl::RightShoulder, 5, 0, 0},
    {PadControl::LeftShoulder, 4, 0, 0},
};
static_assert(std::size(kStandardPad) == kPadControlCount, "a place for every pad control");

// The code the page gives a pad's key: the keyboard's for a key that types
// no text, one of the pad's own for one that does.
std::string CodeOfPadKey(const PadKey& key) {
  for (const KeyName& k : kKeys) {
    // The first row wins, so a pad key for PcKey::Enter gets "Enter" and not "NumpadEnter".
    if (key.Key != PcKey::Other && k.Pc == key.Key) return std::string(k.Code);
  }
  // A control numbered 8 gives "Gamepad8". PcKeyOfCode finds no such code and answers Other, which
  // leaves the key's text to say what was typed.
  return "Gamepad" + std::to_string(static_cast<int>(key.Control));
}

KeyPress::Place PlaceOfCode(std::string_view code) {
  if (code == "Pause") return KeyPress::Place::Pause;
  if (code == "Enter" || code == "NumpadEnter") return KeyPress::Place::Enter;
  if (code == "NumpadAdd") return KeyPress::Place::KeypadPlus;
  if (code == "NumpadSubtract") return KeyPress::Place::KeypadMinus;
  return KeyPress::Place::Other;
}

}  // namespace

MachineKey MachineKeyOfPageKey(std::string_view code, int character, bool ctrl, bool alt) {
  KeyPress press;
  press.Where = PlaceOfCode(code);
  // Only 1 to 127 fits a plain char on every platform: "m" (109) passes, "ä" (228) becomes 0, no
  // character.
  press.Character = character > 0 && character < 0x80 ? static_cast<char>(character) : 0;
  press.Ctrl = ctrl;
  press.Alt = alt;
  return MachineKeyOf(press);
}

std::string PadKeysJson() {
  // In percent of the stick's way: a double written out would link the C
  // library's formatting of floating point, 16 KB of WebAssembly.
  std::string json = "{\"pushed\":" + std::to_string(std::lround(kStickPushed * 100)) +
                     ",\"back\":" + std::to_string(std::lround(kStickBack * 100)) +
                     ",\"controls\":[";
  for (size_t n = 0; n < kPadKeyCount; ++n) {
    const PadKey& key = kPadKeys[n];
    // A control's number is its row in the table.
    const StandardPadControl& place = kStandardPad[static_cast<size_t>(key.Control)];
    json += std::string(n > 0 ? "," : "") + "{\"button\":" + std::to_string(place.Button) +
            ",\"axis\":" + std::to_string(place.Axis) + ",\"sign\":" + std::to_string(place.Sign) +
            ",\"code\":\"" + CodeOfPadKey(key) + "\",\"text\":\"" +
            (key.Text != nullptr ? key.Text : "") + "\"}";
  }
  return json + "]}";
}

PcKey PcKeyOfCode(std::string_view code) {
  for (const KeyName& k : kKeys) {
    if (k.Code == code) return k.Pc;
  }
  return PcKey::Other;
}

bool IsModifierCode(std::string_view code) {
  for (std::string_view modifier : kModifierCodes) {
    if (modifier == code) return true;
  }
  return false;
}

uint32_t KeyIdOfCode(std::string_view code) {
  // Key down and key up carry the same code and so get the same id. The hash need not be the same
  // in another run or build, so ids must not be stored.
  return static_cast<uint32_t>(std::hash<std::string_view>{}(code));
}

}  // namespace wellenfloh

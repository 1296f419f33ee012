/*
 * Turns key presses and typed text into keystrokes of a character code and a scan code. Keys
 * without text are looked up or computed at once, and text is converted character by character. A
 * keypad key waits in keypadKey_ until what follows settles it: Text discards it, EndOfText sends
 * it as a cursor key.
 */
#include "machines/shared/pc_keys.h"

#include "pc/cp437.h"
#include "pc/keyboard.h"

namespace wellenfloh {
namespace {

struct KeyMapping {
  PcKey Key;
  Keystroke Stroke;
};

constexpr KeyMapping kControlKeys[] = {
    {PcKey::Enter, {13, scan::Enter}},
    {PcKey::Esc, {27, scan::Esc}},
    {PcKey::Backspace, {8, scan::Backspace}},
    {PcKey::Tab, {9, scan::Tab}},
    {PcKey::Up, {0, scan::Up}},
    {PcKey::Down, {0, scan::Down}},
    {PcKey::Left, {0, scan::Left}},
    {PcKey::Right, {0, scan::Right}},
    {PcKey::Home, {0, scan::Home}},
    {PcKey::End, {0, scan::End}},
    {PcKey::PageUp, {0, scan::PageUp}},
    {PcKey::PageDown, {0, scan::PageDown}},
    {PcKey::Insert, {0, scan::Insert}},
    {PcKey::Delete, {0, scan::Delete}},
};

// Keypad5 has no row, so without text it gives no keystroke.
constexpr KeyMapping kKeypadKeys[] = {
    {PcKey::Keypad8, {0, scan::Up}},     {PcKey::Keypad2, {0, scan::Down}},
    {PcKey::Keypad4, {0, scan::Left}},   {PcKey::Keypad6, {0, scan::Right}},
    {PcKey::Keypad7, {0, scan::Home}},   {PcKey::Keypad1, {0, scan::End}},
    {PcKey::Keypad9, {0, scan::PageUp}}, {PcKey::Keypad3, {0, scan::PageDown}},
    {PcKey::Keypad0, {0, scan::Insert}}, {PcKey::KeypadPeriod, {0, scan::Delete}},
};

template <size_t N>
std::optional<Keystroke> FindKeystroke(const KeyMapping (&table)[N], PcKey key) {
  for (const KeyMapping& m : table) {
    if (m.Key == key) return m.Stroke;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Keystroke> ControlKeystroke(PcKey key) {
  if (key >= PcKey::F1 && key <= PcKey::F10) {
    // Relies on consecutive scan codes for F1 to F10: F3 gives scan::F1 + 2.
    return Keystroke{
        0, static_cast<uint8_t>(scan::F1 + (static_cast<int>(key) - static_cast<int>(PcKey::F1)))};
  }
  return FindKeystroke(kControlKeys, key);
}

void PcKeyboard::KeyDown(PcKey key, const KeystrokeSink& keys) {
  if (auto stroke = ControlKeystroke(key)) {
    keys(*stroke);
  } else {
    // A key that is not in the keypad table clears whatever was held.
    keypadKey_ = FindKeystroke(kKeypadKeys, key);
  }
}

void PcKeyboard::Text(std::string_view utf8, const KeystrokeSink& keys) {
  keypadKey_.reset();  // the keypad typed a digit
  for (size_t i = 0; i < utf8.size();) {
    const uint8_t c = Cp437FromUnicode(NextUtf8(utf8, i));
    // Control codes are dropped because Enter, Tab and the like come through KeyDown; text is sent
    // with scan code 0.
    if (c >= 0x20 && c != 0x7F) keys({c, 0});
  }
}

void PcKeyboard::EndOfText(const KeystrokeSink& keys) {
  if (keypadKey_) keys(*keypadKey_);
  keypadKey_.reset();
}

}  // namespace wellenfloh

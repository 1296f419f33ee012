#include "machines/web/web_keys.h"

#include <emscripten.h>

namespace wellenfloh {
namespace {

struct KeyName {
  std::string_view Code;
  PcKey Pc;
};

constexpr KeyName kKeys[] = {
    {"Enter", PcKey::Enter},         {"NumpadEnter", PcKey::Enter},
    {"Escape", PcKey::Esc},          {"Backspace", PcKey::Backspace},
    {"Tab", PcKey::Tab},             {"ArrowUp", PcKey::Up},
    {"ArrowDown", PcKey::Down},      {"ArrowLeft", PcKey::Left},
    {"ArrowRight", PcKey::Right},    {"Home", PcKey::Home},
    {"End", PcKey::End},             {"PageUp", PcKey::PageUp},
    {"PageDown", PcKey::PageDown},   {"Insert", PcKey::Insert},
    {"Delete", PcKey::Delete},       {"F1", PcKey::F1},
    {"F2", PcKey::F2},               {"F3", PcKey::F3},
    {"F4", PcKey::F4},               {"F5", PcKey::F5},
    {"F6", PcKey::F6},               {"F7", PcKey::F7},
    {"F8", PcKey::F8},               {"F9", PcKey::F9},
    {"F10", PcKey::F10},             {"Numpad0", PcKey::Keypad0},
    {"Numpad1", PcKey::Keypad1},     {"Numpad2", PcKey::Keypad2},
    {"Numpad3", PcKey::Keypad3},     {"Numpad4", PcKey::Keypad4},
    {"Numpad5", PcKey::Keypad5},     {"Numpad6", PcKey::Keypad6},
    {"Numpad7", PcKey::Keypad7},     {"Numpad8", PcKey::Keypad8},
    {"Numpad9", PcKey::Keypad9},     {"NumpadDecimal", PcKey::KeypadPeriod},
};

constexpr int kCodeBytes = 32, kTextBytes = 16;

// The oldest key the page holds: its code and the text it typed (empty for
// a key that types none), each as a zero-ended UTF-8 string. 0 if none.
EM_JS(int, wf_take_key, (char* code, int codeBytes, char* text, int textBytes), {
  const key = wfPage.takeKey();
  if (!key) return 0;
  const put = (s, at, bytes) => {
    const utf8 = new TextEncoder().encode(s).subarray(0, bytes - 1);
    HEAPU8.set(utf8, at);
    HEAPU8[at + utf8.length] = 0;
  };
  put(key.code, code, codeBytes);
  put(key.text, text, textBytes);
  return 1;
});

}  // namespace

PcKey PcKeyOfCode(std::string_view code) {
  for (const KeyName& k : kKeys) {
    if (k.Code == code) return k.Pc;
  }
  return PcKey::Other;
}

void TakeTypedKeys(PcKeyboard& keyboard, const KeystrokeSink& keys) {
  char code[kCodeBytes], text[kTextBytes];
  while (wf_take_key(code, kCodeBytes, text, kTextBytes) != 0) {
    // As on the desktop: the press, then the text it typed.
    keyboard.EndOfText(keys);
    keyboard.KeyDown(PcKeyOfCode(code), keys);
    if (text[0] != 0) keyboard.Text(text, keys);
  }
  keyboard.EndOfText(keys);
}

}  // namespace wellenfloh

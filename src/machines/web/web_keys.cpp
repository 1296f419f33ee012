#include "machines/web/web_keys.h"

#include <emscripten.h>

#include <functional>

namespace wellenfloh {
namespace {

struct KeyName {
  std::string_view Code;
  PcKey Pc;
};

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

constexpr int kCodeBytes = 32, kTextBytes = 16;

// The oldest news the page holds of its keys: what happened (0 none, 1 down,
// 2 up, 3 the page lost the keys), the key's code and the text it typed
// (empty for a key that types none), each as a zero-ended UTF-8 string, and
// the machine key it is.
// clang-format off
EM_JS(int, wf_take_key, (char* code, int codeBytes, char* text, int textBytes, int* machine), {
  const key = wfPage.takeKey();
  if (!key) return 0;
  const put = (s, at, bytes) => {
    const utf8 = new TextEncoder().encode(s).subarray(0, bytes - 1);
    HEAPU8.set(utf8, at);
    HEAPU8[at + utf8.length] = 0;
  };
  put(key.code || "", code, codeBytes);
  put(key.text || "", text, textBytes);
  HEAP32[machine >> 2] = key.machine || 0;
  return { down: 1, up: 2, blur: 3 }[key.what];
});
// clang-format on

KeyPress::Place PlaceOfCode(std::string_view code) {
  if (code == "Pause") return KeyPress::Place::Pause;
  if (code == "Enter" || code == "NumpadEnter") return KeyPress::Place::Enter;
  if (code == "NumpadAdd") return KeyPress::Place::KeypadPlus;
  if (code == "NumpadSubtract") return KeyPress::Place::KeypadMinus;
  return KeyPress::Place::Other;
}

// Where the page writes the code of the key it asks about: it asks while the
// program sleeps, when no call of the program may take a string on its stack.
char askedCode[kCodeBytes];

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE char* wf_asked_code() { return askedCode; }

// Which machine key the key whose code stands in wf_asked_code is, 0 for
// none: the page asks in the key's own event. character is the key's text
// in lower case, 0 for none; meta counts as Alt, so that the desktop's own
// chords stay its own.
extern "C" EMSCRIPTEN_KEEPALIVE int wf_machine_key(int character, int ctrl, int alt) {
  askedCode[kCodeBytes - 1] = 0;
  KeyPress press;
  press.Where = PlaceOfCode(askedCode);
  press.Character = character > 0 && character < 0x80 ? static_cast<char>(character) : 0;
  press.Ctrl = ctrl != 0;
  press.Alt = alt != 0;
  return static_cast<int>(MachineKeyOf(press));
}

// The fullscreen key's number: the page acts on it itself, inside the key's
// own event, where alone browsers allow it.
extern "C" EMSCRIPTEN_KEEPALIVE int wf_fullscreen_key() {
  return static_cast<int>(MachineKey::Fullscreen);
}
extern "C" EMSCRIPTEN_KEEPALIVE int wf_save_recording_key() {
  return static_cast<int>(MachineKey::SaveRecording);
}
extern "C" EMSCRIPTEN_KEEPALIVE int wf_pause_key() { return static_cast<int>(MachineKey::Pause); }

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
  return static_cast<uint32_t>(std::hash<std::string_view>{}(code));
}

bool TakePageKey(PageKey& key) {
  char code[kCodeBytes], text[kTextBytes];
  int machine = 0;
  const int what = wf_take_key(code, kCodeBytes, text, kTextBytes, &machine);
  if (what == 0) return false;
  key.What = what == 1 ? PageKey::Down : what == 2 ? PageKey::Up : PageKey::Blur;
  key.Code = code;
  key.Text = text;
  key.Machine = static_cast<MachineKey>(machine);
  return true;
}

}  // namespace wellenfloh

#include "machines/sdl/sdl_keys.h"

#include <span>
#include <string_view>

#include "pc/cp437.h"
#include "pc/keyboard.h"

namespace wellenfloh {
namespace {

struct KeyMapping {
  SDL_Scancode Key;
  Keystroke Stroke;
};

constexpr KeyMapping kControlKeys[] = {
    {SDL_SCANCODE_RETURN, {13, scan::Enter}},     {SDL_SCANCODE_KP_ENTER, {13, scan::Enter}},
    {SDL_SCANCODE_ESCAPE, {27, scan::Esc}},       {SDL_SCANCODE_BACKSPACE, {8, scan::Backspace}},
    {SDL_SCANCODE_TAB, {9, scan::Tab}},           {SDL_SCANCODE_UP, {0, scan::Up}},
    {SDL_SCANCODE_DOWN, {0, scan::Down}},         {SDL_SCANCODE_LEFT, {0, scan::Left}},
    {SDL_SCANCODE_RIGHT, {0, scan::Right}},       {SDL_SCANCODE_HOME, {0, scan::Home}},
    {SDL_SCANCODE_END, {0, scan::End}},           {SDL_SCANCODE_PAGEUP, {0, scan::PageUp}},
    {SDL_SCANCODE_PAGEDOWN, {0, scan::PageDown}}, {SDL_SCANCODE_INSERT, {0, scan::Insert}},
    {SDL_SCANCODE_DELETE, {0, scan::Delete}},
};

// The numeric keypad is a second set of cursor keys when it types no digits
// (Num Lock off).
constexpr KeyMapping kKeypadKeys[] = {
    {SDL_SCANCODE_KP_8, {0, scan::Up}},     {SDL_SCANCODE_KP_2, {0, scan::Down}},
    {SDL_SCANCODE_KP_4, {0, scan::Left}},   {SDL_SCANCODE_KP_6, {0, scan::Right}},
    {SDL_SCANCODE_KP_7, {0, scan::Home}},   {SDL_SCANCODE_KP_1, {0, scan::End}},
    {SDL_SCANCODE_KP_9, {0, scan::PageUp}}, {SDL_SCANCODE_KP_3, {0, scan::PageDown}},
    {SDL_SCANCODE_KP_0, {0, scan::Insert}}, {SDL_SCANCODE_KP_PERIOD, {0, scan::Delete}},
};

constexpr int kFunctionKeys = 10;  // F1 to F10, as the keyboard BIOS knew them

std::optional<Keystroke> FindKeystroke(std::span<const KeyMapping> table, SDL_Scancode key) {
  for (const KeyMapping& m : table) {
    if (m.Key == key) return m.Stroke;
  }
  return std::nullopt;
}

std::optional<Keystroke> ControlKeystroke(const SDL_Keysym& key) {
  const int f = key.scancode - SDL_SCANCODE_F1;
  if (f >= 0 && f < kFunctionKeys) return Keystroke{0, static_cast<uint8_t>(scan::F1 + f)};
  return FindKeystroke(kControlKeys, key.scancode);
}

}  // namespace

void SdlKeys::KeyDown(const SDL_Keysym& key, const KeystrokeSink& keys) {
  if (auto stroke = ControlKeystroke(key)) {
    keys(*stroke);
  } else {
    keypadKey_ = FindKeystroke(kKeypadKeys, key.scancode);
  }
}

void SdlKeys::Text(const char* utf8, const KeystrokeSink& keys) {
  keypadKey_.reset();  // the keypad typed a digit
  const std::string_view text(utf8);
  for (size_t i = 0; i < text.size();) {
    const uint8_t c = Cp437FromUnicode(NextUtf8(text, i));
    if (c >= 0x20 && c != 0x7F) keys({c, 0});
  }
}

void SdlKeys::EndOfText(const KeystrokeSink& keys) {
  if (keypadKey_) keys(*keypadKey_);
  keypadKey_.reset();
}

bool SdlKeys::IsEnterKey(SDL_Scancode key) {
  return key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER;
}

}  // namespace wellenfloh

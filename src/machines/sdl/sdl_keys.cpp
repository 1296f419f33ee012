/*
 * Sorts SDL's keys by what the callers need to know: the PC key for the game's input, whether a
 * key is an Enter or a modifier, and the description by which the machine's own keys are told
 * apart. Scan codes decide nearly everywhere, so a key's position counts and not its layout; only
 * KeyPressOf also reads the key symbol, which follows the layout.
 */
#include "machines/sdl/sdl_keys.h"

namespace wellenfloh {
namespace {

struct KeyName {
  SDL_Scancode Key;
  PcKey Pc;
};

// Each scan code stands here once, so the order of the rows does not matter; both Enter keys give
// the same PcKey.
constexpr KeyName kKeys[] = {
    {SDL_SCANCODE_RETURN, PcKey::Enter},
    {SDL_SCANCODE_KP_ENTER, PcKey::Enter},
    {SDL_SCANCODE_ESCAPE, PcKey::Esc},
    {SDL_SCANCODE_BACKSPACE, PcKey::Backspace},
    {SDL_SCANCODE_TAB, PcKey::Tab},
    {SDL_SCANCODE_UP, PcKey::Up},
    {SDL_SCANCODE_DOWN, PcKey::Down},
    {SDL_SCANCODE_LEFT, PcKey::Left},
    {SDL_SCANCODE_RIGHT, PcKey::Right},
    {SDL_SCANCODE_HOME, PcKey::Home},
    {SDL_SCANCODE_END, PcKey::End},
    {SDL_SCANCODE_PAGEUP, PcKey::PageUp},
    {SDL_SCANCODE_PAGEDOWN, PcKey::PageDown},
    {SDL_SCANCODE_INSERT, PcKey::Insert},
    {SDL_SCANCODE_DELETE, PcKey::Delete},
    {SDL_SCANCODE_F1, PcKey::F1},
    {SDL_SCANCODE_F2, PcKey::F2},
    {SDL_SCANCODE_F3, PcKey::F3},
    {SDL_SCANCODE_F4, PcKey::F4},
    {SDL_SCANCODE_F5, PcKey::F5},
    {SDL_SCANCODE_F6, PcKey::F6},
    {SDL_SCANCODE_F7, PcKey::F7},
    {SDL_SCANCODE_F8, PcKey::F8},
    {SDL_SCANCODE_F9, PcKey::F9},
    {SDL_SCANCODE_F10, PcKey::F10},
    {SDL_SCANCODE_KP_0, PcKey::Keypad0},
    {SDL_SCANCODE_KP_1, PcKey::Keypad1},
    {SDL_SCANCODE_KP_2, PcKey::Keypad2},
    {SDL_SCANCODE_KP_3, PcKey::Keypad3},
    {SDL_SCANCODE_KP_4, PcKey::Keypad4},
    {SDL_SCANCODE_KP_5, PcKey::Keypad5},
    {SDL_SCANCODE_KP_6, PcKey::Keypad6},
    {SDL_SCANCODE_KP_7, PcKey::Keypad7},
    {SDL_SCANCODE_KP_8, PcKey::Keypad8},
    {SDL_SCANCODE_KP_9, PcKey::Keypad9},
    {SDL_SCANCODE_KP_PERIOD, PcKey::KeypadPeriod},
};

}  // namespace

PcKey PcKeyOf(SDL_Scancode key) {
  for (const KeyName& k : kKeys) {
    if (k.Key == key) return k.Pc;
  }
  // Letters, the main row's digits and F11, for example, end up here.
  return PcKey::Other;
}

bool IsEnterKey(SDL_Scancode key) {
  return key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER;
}

bool IsModifierKey(SDL_Scancode key) {
  // SDL numbers the eight keys from left Ctrl to right GUI without a gap, so one range covers
  // them.
  return (key >= SDL_SCANCODE_LCTRL && key <= SDL_SCANCODE_RGUI) || key == SDL_SCANCODE_CAPSLOCK ||
         key == SDL_SCANCODE_NUMLOCKCLEAR || key == SDL_SCANCODE_SCROLLLOCK ||
         key == SDL_SCANCODE_MODE;
}

// Keypad symbols lie far above 0x7F, so the keypad's plus gets a Place but no Character; a plain A
// gives 'a', with or without Shift.
KeyPress KeyPressOf(const SDL_Keysym& key) {
  KeyPress press;
  if (key.scancode == SDL_SCANCODE_PAUSE) {
    press.Where = KeyPress::Place::Pause;
  } else if (IsEnterKey(key.scancode)) {
    press.Where = KeyPress::Place::Enter;
  } else if (key.sym == SDLK_KP_PLUS) {
    press.Where = KeyPress::Place::KeypadPlus;
  } else if (key.sym == SDLK_KP_MINUS) {
    press.Where = KeyPress::Place::KeypadMinus;
  }
  // SDL names a key that types a character by that character, on the
  // player's layout.
  if (key.sym >= 0x20 && key.sym < 0x7F) press.Character = static_cast<char>(key.sym);
  press.Ctrl = (key.mod & KMOD_CTRL) != 0;
  press.Alt = (key.mod & KMOD_ALT) != 0;
  return press;
}

}  // namespace wellenfloh

#include "machines/sdl/sdl_gamepad.h"

namespace wellenfloh {
namespace {

// The stick's directions, as controls after SDL's buttons.
enum StickControl { kStickLeft = SDL_CONTROLLER_BUTTON_MAX, kStickRight, kStickUp, kStickDown };

struct PadKey {
  int Control;
  PcKey Key;
  const char* Text;
};

constexpr PadKey kPadKeys[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PcKey::Up, nullptr},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PcKey::Down, nullptr},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PcKey::Left, nullptr},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PcKey::Right, nullptr},
    {kStickUp, PcKey::Up, nullptr},
    {kStickDown, PcKey::Down, nullptr},
    {kStickLeft, PcKey::Left, nullptr},
    {kStickRight, PcKey::Right, nullptr},
    {SDL_CONTROLLER_BUTTON_A, PcKey::Other, " "},
    {SDL_CONTROLLER_BUTTON_START, PcKey::Enter, nullptr},
    {SDL_CONTROLLER_BUTTON_BACK, PcKey::Esc, nullptr},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PcKey::Other, "+"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PcKey::Other, "-"},
};

// The stick counts as pushed beyond half its way, and as back once it is
// within a quarter, so that it does not flicker at the edge.
constexpr int16_t kStickPushed = 16384, kStickBack = 8192;

constexpr uint32_t kPadControls = 0x10000;  // above every scan code

}  // namespace

SdlGamepads::~SdlGamepads() { Close(); }

void SdlGamepads::Open() {
  if (!open_) open_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void SdlGamepads::Close() {
  for (const Pad& pad : pads_) SDL_GameControllerClose(pad.Controller);
  pads_.clear();
  if (open_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  open_ = false;
}

SdlGamepads::Pad* SdlGamepads::Find(SDL_JoystickID id) {
  for (Pad& pad : pads_) {
    if (pad.Id == id) return &pad;
  }
  return nullptr;
}

void SdlGamepads::Change(Pad& pad, int control, bool down, const PadSink& presses) {
  const uint32_t bit = uint32_t{1} << control;
  if (((pad.Held & bit) != 0) == down) return;
  pad.Held ^= bit;
  for (const PadKey& k : kPadKeys) {
    if (k.Control != control) continue;
    const uint32_t id = kPadControls + (static_cast<uint32_t>(pad.Id) & 0xFFFF) * 32 +
                        static_cast<uint32_t>(control);
    presses({id, down, control < SDL_CONTROLLER_BUTTON_MAX, k.Key, k.Text});
  }
}

void SdlGamepads::Stick(Pad& pad, int negative, int positive, int16_t value,
                        const PadSink& presses) {
  const auto held = [&](int control) { return (pad.Held & (uint32_t{1} << control)) != 0; };
  const int reach = held(negative) || held(positive) ? kStickBack : kStickPushed;
  Change(pad, negative, value < -reach, presses);
  Change(pad, positive, value > reach, presses);
}

bool SdlGamepads::HandleEvent(const SDL_Event& event, const PadSink& presses) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        if (Find(id) == nullptr) {
          pads_.push_back({controller, id, 0});
        } else {
          SDL_GameControllerClose(controller);  // opened before it was announced
        }
      }
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (Pad* pad = Find(event.cdevice.which)) {
        for (int control = 0; control <= kStickDown; ++control)
          Change(*pad, control, false, presses);
        SDL_GameControllerClose(pad->Controller);
        pads_.erase(pads_.begin() + (pad - pads_.data()));
      }
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (Pad* pad = Find(event.cbutton.which)) {
        Change(*pad, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN, presses);
      }
      return true;
    case SDL_CONTROLLERAXISMOTION:
      if (Pad* pad = Find(event.caxis.which)) {
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
          Stick(*pad, kStickLeft, kStickRight, event.caxis.value, presses);
        } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
          Stick(*pad, kStickUp, kStickDown, event.caxis.value, presses);
        }
      }
      return true;
  }
  return false;
}

}  // namespace wellenfloh

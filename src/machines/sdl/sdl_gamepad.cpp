/*
 * Turns SDL's game-controller events into PadPress calls, so that buttons and the left stick act
 * as keyboard keys. HandleEvent finds the pad by its instance id and passes its controls to
 * Change, the stick's axes by way of Stick; Change keeps the pad's Held bits and calls the sink
 * only when a bit flips. Open has to succeed before pads can arrive, and Close lets go of them
 * without reporting releases.
 */
#include "machines/sdl/sdl_gamepad.h"

#include <iterator>

#include "machines/shared/pad_keys.h"

namespace wellenfloh {
namespace {

// The stick's directions, as controls after SDL's buttons.
enum StickControl { kStickLeft = SDL_CONTROLLER_BUTTON_MAX, kStickRight, kStickUp, kStickDown };

// SDL's control for each of the machine's, in PadControl's order.
constexpr int kSdlControls[] = {
    SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    kStickUp,
    kStickDown,
    kStickLeft,
    kStickRight,
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
};
// Checks the count only: the table is indexed by PadControl's value, so its order must follow that
// enum.
static_assert(std::size(kSdlControls) == kPadControlCount, "SDL's control for every one");

// SDL's axes run from -32768 to 32767, so a fraction of 0.5 would become 16384.
constexpr int16_t kSdlStickPushed = static_cast<int16_t>(kStickPushed * 32768);
constexpr int16_t kSdlStickBack = static_cast<int16_t>(kStickBack * 32768);

constexpr uint32_t kPadControls = 0x10000;  // above every scan code

}  // namespace

SdlGamepads::~SdlGamepads() { Close(); }

void SdlGamepads::Open() {
  if (!open_) open_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

// A second call does nothing, which matters because SdlBackend closes the pads before SDL_Quit and
// the destructor comes here once more.
void SdlGamepads::Close() {
  for (const Pad& pad : pads_) SDL_GameControllerClose(pad.Controller);
  pads_.clear();
  if (open_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  open_ = false;
}

// The pointer goes into pads_ and holds only until a pad is added or erased.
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
  for (size_t n = 0; n < kPadKeyCount; ++n) {
    const PadKey& k = kPadKeys[n];
    if (kSdlControls[static_cast<size_t>(k.Control)] != control) continue;
    // Each pad has 32 numbers to itself: control 3 of the pad with id 2 is 65536 + 64 + 3 = 65603.
    const uint32_t id = kPadControls + (static_cast<uint32_t>(pad.Id) & 0xFFFF) * 32 +
                        static_cast<uint32_t>(control);
    presses({id, down, control < SDL_CONTROLLER_BUTTON_MAX, k.Key, k.Text});
  }
}

void SdlGamepads::Stick(Pad& pad, int negative, int positive, int16_t value,
                        const PadSink& presses) {
  const auto held = [&](int control) { return (pad.Held & (uint32_t{1} << control)) != 0; };
  // The threshold depends on whether a direction is already held, so letting go can take a
  // different reach than pushing.
  const int reach = held(negative) || held(positive) ? kSdlStickBack : kSdlStickPushed;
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
        // The releases go out while the pad is still in pads_; without them its held keys would
        // never be reported as up.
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

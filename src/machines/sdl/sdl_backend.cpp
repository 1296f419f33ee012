#include "machines/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>

#include "machines/text_screen.h"
#include "pc/machine.h"

namespace wellenfloh {
namespace {

// How long a wait for a key sleeps before it looks again.
constexpr int64_t kKeyWaitMicros = 50000;
// How long the text screen stays when nobody answers it.
constexpr int64_t kEndScreenMicros = 6000000;

}  // namespace

SdlBackend::SdlBackend(const SdlSettings& settings) : settings_(settings) { SDL_Init(0); }

SdlBackend::~SdlBackend() {
  speaker_.Close();
  window_.Close();
  SDL_Quit();
}

bool SdlBackend::OpenDisplay() {
  if (!window_.Open()) {
    displayFailed_ = true;
    return false;
  }
  speaker_.Open();
  return true;
}

// The window stays for the text screen that follows.
void SdlBackend::CloseDisplay() {}

bool SdlBackend::HandleEvent(const SDL_Event& event, const KeystrokeSink& keys) {
  switch (event.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
      window_.HandleWindowEvent(event.window);
      break;
    case SDL_RENDER_DEVICE_RESET:
      window_.DeviceReset();
      break;
    case SDL_AUDIODEVICEREMOVED:
      if (event.adevice.iscapture == 0) speaker_.DeviceRemoved(event.adevice.which);
      break;
    case SDL_AUDIODEVICEADDED:
      if (event.adevice.iscapture == 0) speaker_.DeviceAdded();
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if (IsEnterKey(key.scancode) && (key.mod & KMOD_ALT) != 0) {
        if (event.key.repeat == 0) window_.ToggleFullscreen();
      } else if (key.sym == SDLK_s && (key.mod & KMOD_CTRL) != 0) {
        if (event.key.repeat == 0) window_.TakeScreenshot();
      } else {
        keys_.KeyDown(PcKeyOf(key.scancode), keys);
      }
      break;
    }
    case SDL_TEXTINPUT:
      keys_.Text(event.text.text, keys);
      break;
  }
  return true;
}

void SdlBackend::CheckForEnd(const KeystrokeSink& keys) {
  if (window_.IsOpen()) {
    // The text of a key press comes right after the press itself.
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (event.type != SDL_TEXTINPUT) keys_.EndOfText(keys);
      if (!HandleEvent(event, keys)) EndAtOnce();
    }
    keys_.EndOfText(keys);
  }
  if (SdlClock::EndRequested()) EndAtOnce();
}

void SdlBackend::EndAtOnce() {
  endedAtOnce_ = true;
  speaker_.Close();
  window_.Close();
  throw ProgramEnd{0};
}

// A wait ends on time: the picture is shown only while there is time for it,
// otherwise by the next wait or poll.
void SdlBackend::WaitUntil(int64_t micros, const KeystrokeSink& keys) {
  for (;;) {
    CheckForEnd(keys);
    if (micros - NowMicros() > window_.ShowBudget()) window_.ShowIfDue();
    if (NowMicros() >= micros) return;
    const bool showInTime =
        window_.ShowPending() && window_.NextShowMicros() + window_.ShowBudget() < micros;
    clock_.SleepUntil(showInTime ? std::min(micros, window_.NextShowMicros()) : micros,
                      window_.IsOpen());
  }
}

void SdlBackend::WaitForKeystroke(const KeystrokeSink& keys) {
  bool typed = false;
  const KeystrokeSink noteTyped = [&](Keystroke key) {
    typed = true;
    keys(key);
  };
  for (;;) {
    CheckForEnd(noteTyped);
    if (typed) return;
    window_.ShowIfDue();
    const int64_t later = NowMicros() + kKeyWaitMicros;
    clock_.SleepUntil(window_.ShowPending() ? std::min(later, window_.NextShowMicros()) : later,
                      window_.IsOpen());
  }
}

void SdlBackend::PollKeystrokes(const KeystrokeSink& keys) {
  CheckForEnd(keys);
  window_.ShowIfDue();
}

}  // namespace wellenfloh

namespace wellenfloh {

std::optional<SdlBackend::EndChoice> SdlBackend::EndScreenAnswer(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      return EndChoice::Done;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return EndChoice::Done;
      window_.HandleWindowEvent(event.window);
      return std::nullopt;
    case SDL_RENDER_DEVICE_RESET:
      window_.DeviceReset();
      return std::nullopt;
    case SDL_MOUSEBUTTONDOWN:
      return EndChoice::Done;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if (event.key.repeat != 0) return std::nullopt;
      if (IsEnterKey(key.scancode) && (key.mod & KMOD_ALT) != 0) {
        window_.ToggleFullscreen();
        return std::nullopt;
      }
      if (key.sym == SDLK_s && (key.mod & KMOD_CTRL) != 0) {
        window_.TakeScreenshot();
        return std::nullopt;
      }
      // Shift, Ctrl and Alt on their own are on the way to another key.
      if (key.scancode >= SDL_SCANCODE_LCTRL && key.scancode <= SDL_SCANCODE_RGUI) {
        return std::nullopt;
      }
      return IsEnterKey(key.scancode) ? EndChoice::NewRun : EndChoice::Done;
    }
  }
  return std::nullopt;
}

SdlBackend::EndChoice SdlBackend::ShowEndScreen(std::string_view console) {
  if (endedAtOnce_ || displayFailed_ || !window_.Open(/*quiet=*/true)) {
    window_.Close();
    return EndChoice::Done;
  }
  textScreen_.Pages[0] = TextScreen(console);
  // What was typed while the game ended is not an answer to the screen.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEBUTTONUP);
  window_.ShowNote("Enter: play again");
  const int64_t deadline = NowMicros() + kEndScreenMicros;
  std::optional<EndChoice> choice;
  while (!choice && NowMicros() < deadline && !SdlClock::EndRequested()) {
    SDL_Event event;
    while (!choice && SDL_PollEvent(&event) != 0) choice = EndScreenAnswer(event);
    window_.Present(textScreen_);
    window_.ShowIfDue();
    clock_.SleepUntil(std::min(deadline, NowMicros() + kKeyWaitMicros), true);
  }
  if (choice == EndChoice::NewRun) return EndChoice::NewRun;
  speaker_.Close();
  window_.Close();
  return EndChoice::Done;
}

}  // namespace wellenfloh

#include "machines/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "machines/desktop/recording_disk.h"
#include "machines/desktop/time_named_file.h"
#include "machines/desktop/user_dirs.h"
#include "machines/shared/saved_files.h"
#include "machines/shared/text_screen.h"
#include "pc/machine.h"

namespace wellenfloh {
namespace {

// How long a wait for a key sleeps before it looks again, and a pause.
constexpr int64_t kKeyWaitMicros = 50000;
constexpr int kPauseWaitMs = 50;
// How long the text screen stays when nobody answers it.
constexpr int64_t kEndScreenMicros = 6000000;

Loudness LoudnessOf(const WindowSettings& settings) {
  Loudness loudness;
  loudness.Percent = settings.VolumePercent;
  loudness.Muted = settings.Muted;
  return loudness;
}

}  // namespace

SdlBackend::SdlBackend(const WindowSettings& settings, std::optional<int64_t> startTimeOfDay)
    : settings_(settings), clock_(startTimeOfDay), controls_(*this, LoudnessOf(settings)) {
  SDL_Init(0);
  speaker_.SetLevel(controls_.CurrentLoudness().Level());
}

SdlBackend::~SdlBackend() {
  gamepads_.Close();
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
  gamepads_.Open();
  return true;
}

// The window stays for the text screen that follows.
void SdlBackend::CloseDisplay() {}

void SdlBackend::HandleKeyDown(const SDL_KeyboardEvent& event, const KeystrokeSink& keys) {
  const SDL_Keysym& key = event.keysym;
  // The desktop repeats at its own rate; the typematic repeats at the PC's.
  dropText_ = event.repeat != 0;
  if (dropText_) return;
  if (!controls_.KeyDown(MachineKeyOf(KeyPressOf(key)), !IsModifierKey(key.scancode),
                         clock_.RealMicros())) {
    dropText_ = true;
    return;
  }
  typematic_.Press(key.scancode, NowMicros());
  keys_.KeyDown(PcKeyOf(key.scancode), typematic_.Typing(keys));
}

void SdlBackend::HandlePad(const PadPress& press, const KeystrokeSink& keys) {
  if (!press.Down) {
    typematic_.Release(press.Control);
    return;
  }
  // Any button ends a pause; the stick does not.
  if (!controls_.KeyDown(MachineKey::None, press.Button, clock_.RealMicros())) return;
  typematic_.Press(press.Control, NowMicros());
  if (press.Text != nullptr) {
    keys_.Text(press.Text, typematic_.Typing(keys));
  } else {
    keys_.KeyDown(press.Key, typematic_.Typing(keys));
  }
}

bool SdlBackend::HandleEvent(const SDL_Event& event, const KeystrokeSink& keys) {
  if (gamepads_.HandleEvent(event, [&](const PadPress& press) { HandlePad(press, keys); })) {
    return true;
  }
  switch (event.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
      HandleWindowEvent(event.window);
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
    case SDL_KEYDOWN:
      HandleKeyDown(event.key, keys);
      break;
    case SDL_KEYUP:
      typematic_.Release(event.key.keysym.scancode);
      break;
    case SDL_TEXTINPUT:
      if (!dropText_ && !controls_.Paused()) keys_.Text(event.text.text, typematic_.Typing(keys));
      break;
  }
  return true;
}

void SdlBackend::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
      // Keys let go of in another window are never seen going up.
      typematic_.ReleaseAll();
      controls_.AttentionLost(settings_.PauseOnFocusLoss, clock_.RealMicros());
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      controls_.AttentionBack(clock_.RealMicros());
      break;
  }
  window_.HandleWindowEvent(event);
}

// The PC's font has no multiplication sign.
void SdlBackend::ShowReplaySpeed(int speed) {
  controls_.ShowNote("Wiedergabe " + std::to_string(speed) + "x",
                     MachineControls::kLoudnessNoteMicros, clock_.RealMicros());
}

void SdlBackend::WhenTheDisplayGoes(std::function<void()> duties) {
  window_.WhenTheDisplayGoes([this, duties = std::move(duties)] {
    saving_.Wait();
    duties();
  });
}

void SdlBackend::PauseMachine() {
  clock_.Pause();
  speaker_.Pause();
  typematic_.ReleaseAll();
}

void SdlBackend::ResumeMachine() {
  clock_.Resume();
  speaker_.Resume();
}

void SdlBackend::LoudnessChanged(const Loudness& loudness) {
  settings_.VolumePercent = loudness.Percent;
  settings_.Muted = loudness.Muted;
  speaker_.SetLevel(loudness.Level());
}

bool SdlBackend::SaveRecording() {
  if (recording_ == nullptr) return false;
  // A save asked for while the one before is still on its way follows it,
  // with the recording as it is now.
  if (saving_.Busy()) {
    waitingSave_.emplace(WaitingSave{*recording_, LocalTimeNow()});
  } else {
    StartSaving(*recording_, LocalTimeNow());
  }
  return true;
}

void SdlBackend::StartSaving(const RecordingEncoder& recording, const std::tm& when) {
  saving_.Start([recording, when] {
    const std::string folder = DocumentsDir(Missing::Make);
    std::string error;
    const std::optional<std::string> path =
        wellenfloh::SaveRecording(folder, when, recording, error);
    const int failure = errno;
    if (path) {
      std::fprintf(stderr, "wellenfloh: recording saved in %s\n", path->c_str());
    } else {
      std::fprintf(stderr, "wellenfloh: no recording saved in %s: %s\n", folder.c_str(),
                   error.c_str());
    }
    return SavedNote("Aufnahme", path, failure);
  });
}

void SdlBackend::ShowMark(const std::string& mark) {
  // The end screen's text begins at the top; its marks go below it.
  window_.SetMark(
      mark, onEndScreen_ ? SdlWindow::MarkCorner::BottomLeft : SdlWindow::MarkCorner::TopLeft);
}

void SdlBackend::UpdateMark() {
  for (std::optional<std::string> note : {window_.ScreenshotTaken(), saving_.Done()}) {
    if (note) controls_.ShowNote(*note, MachineControls::kFileNoteMicros, clock_.RealMicros());
  }
  if (waitingSave_ && !saving_.Busy()) {
    StartSaving(waitingSave_->Recording, waitingSave_->When);
    waitingSave_.reset();
  }
  controls_.UpdateMark(clock_.RealMicros());
}

void SdlBackend::TakeEvents(const KeystrokeSink& keys) {
  if (!window_.IsOpen()) return;
  // The text of a key press comes right after the press itself.
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type != SDL_TEXTINPUT) keys_.EndOfText(typematic_.Typing(keys));
    if (!HandleEvent(event, keys)) EndAtOnce();
  }
  keys_.EndOfText(typematic_.Typing(keys));
}

void SdlBackend::CheckForEnd(const KeystrokeSink& keys) {
  TakeEvents(keys);
  while (controls_.Paused()) {
    UpdateMark();
    window_.ShowWhilePaused();
    if (SdlClock::EndRequested()) EndAtOnce();
    SDL_WaitEventTimeout(nullptr, kPauseWaitMs);
    TakeEvents(keys);
  }
  UpdateMark();
  speaker_.RetryIfGone();
  if (typematic_.RepeatComing()) typematic_.TypeRepeat(NowMicros(), keys);
  if (SdlClock::EndRequested()) EndAtOnce();
}

void SdlBackend::EndAtOnce() {
  endedAtOnce_ = true;
  CloseAll();
  throw ProgramEnd{0};
}

void SdlBackend::CloseAll() {
  gamepads_.Close();
  speaker_.Close();
  window_.Close();
}

// A wait ends on time: the picture is shown only while there is time for it,
// otherwise by the next wait or poll.
void SdlBackend::WaitUntil(int64_t micros, const KeystrokeSink& keys) {
  for (;;) {
    CheckForEnd(keys);
    if (const int64_t left = micros - NowMicros(); left > window_.ShowBudget()) {
      window_.ShowBeforeLongWait(left);
    }
    if (NowMicros() >= micros) return;
    const bool showInTime =
        window_.ShowPending() && window_.NextShowMicros() + window_.ShowBudget() < micros;
    clock_.SleepUntil(
        typematic_.WakeBy(showInTime ? std::min(micros, window_.NextShowMicros()) : micros),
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
    clock_.SleepUntil(
        typematic_.WakeBy(window_.ShowPending() ? std::min(later, window_.NextShowMicros())
                                                : later),
        window_.IsOpen());
  }
}

void SdlBackend::PollKeystrokes(const KeystrokeSink& keys) {
  CheckForEnd(keys);
  window_.ShowIfDue();
}

std::optional<SdlBackend::EndChoice> SdlBackend::EndScreenAnswer(const SDL_Event& event) {
  // A gamepad's Start is Enter there, its other buttons any other key.
  std::optional<EndChoice> padChoice;
  if (gamepads_.HandleEvent(event, [&](const PadPress& press) {
        if (press.Down && press.Button && !padChoice) {
          padChoice = press.Key == PcKey::Enter ? EndChoice::NewRun : EndChoice::Done;
        }
      })) {
    return padChoice;
  }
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
      // Of the machine's keys, only fullscreen, the screenshot and saving
      // the recording work here.
      const MachineKey machine = MachineKeyOf(KeyPressOf(key));
      if (machine == MachineKey::Fullscreen) {
        window_.ToggleFullscreen();
        return std::nullopt;
      }
      if (machine == MachineKey::Screenshot) {
        window_.TakeScreenshot();
        return std::nullopt;
      }
      if (machine == MachineKey::SaveRecording) {
        controls_.KeyDown(machine, false, clock_.RealMicros());
        return std::nullopt;
      }
      // Shift, Ctrl and Alt on their own are on the way to another key.
      if (IsModifierKey(key.scancode)) return std::nullopt;
      return IsEnterKey(key.scancode) ? EndChoice::NewRun : EndChoice::Done;
    }
  }
  return std::nullopt;
}

SdlBackend::EndChoice SdlBackend::ShowEndScreen(std::string_view console) {
  if (endedAtOnce_ || displayFailed_ || !window_.Open(/*quiet=*/true)) {
    CloseAll();
    return EndChoice::Done;
  }
  TextScreen text;
  text.Write(console);
  textScreen_.Pages[0] = text.PageWithCursor();
  // Keys held as the game ended are let go of on this screen, unseen.
  typematic_.ReleaseAll();
  // What was typed while the game ended is not an answer to the screen.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEBUTTONUP);
  onEndScreen_ = true;
  controls_.SetEndScreen(true, clock_.RealMicros());
  const int64_t deadline = NowMicros() + kEndScreenMicros;
  std::optional<EndChoice> choice;
  while (!choice && NowMicros() < deadline && !SdlClock::EndRequested()) {
    SDL_Event event;
    while (!choice && SDL_PollEvent(&event) != 0) choice = EndScreenAnswer(event);
    UpdateMark();
    window_.Present(textScreen_);
    window_.ShowIfDue();
    clock_.SleepUntil(std::min(deadline, NowMicros() + kKeyWaitMicros), true);
  }
  onEndScreen_ = false;
  controls_.SetEndScreen(false, clock_.RealMicros());
  if (choice == EndChoice::NewRun) return EndChoice::NewRun;
  CloseAll();
  return EndChoice::Done;
}

}  // namespace wellenfloh

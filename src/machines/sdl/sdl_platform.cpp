/*
 * Joins the window, the sound card, the gamepads and the clock into the platform the player
 * machine runs on. SDL's events come in through TakeEvents, which turns them into the player's
 * events or hands them to the window or the speaker they concern. Pictures go out in the waits: a
 * screen is presented first and shown once the window finds it due and the wait has room.
 * Recordings are written in the background, and TakeNote both brings their outcome and starts a
 * save that had to wait.
 */
#include "machines/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "machines/desktop/recording_disk.h"
#include "machines/desktop/time_named_file.h"
#include "machines/desktop/user_dirs.h"
#include "machines/sdl/sdl_keys.h"
#include "machines/shared/saved_files.h"
#include "machines/shared/text_screen.h"

namespace wellenfloh {
namespace {

using Kind = PlayerEvent::Kind;

// How long a wait for a key or a pause sleeps before it looks again.
constexpr int64_t kIdleMicros = 50000;
constexpr int64_t kRoomForSoundMicros = 20000;

PlayerEvent KeyEventOf(const SDL_KeyboardEvent& key) {
  PlayerEvent event = PlayerEvent::Of(key.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp);
  // The scancode names the physical key, so a release carries the same Id as its press even if
  // Shift or the layout changed in between.
  event.Id = key.keysym.scancode;
  event.Key = PcKeyOf(key.keysym.scancode);
  event.Machine = MachineKeyOf(KeyPressOf(key.keysym));
  event.Answers = !IsModifierKey(key.keysym.scancode);
  event.Repeat = key.repeat != 0;
  return event;
}

PlayerEvent PadEventOf(const PadPress& press) {
  PlayerEvent event = PlayerEvent::Of(press.Down ? Kind::KeyDown : Kind::KeyUp);
  event.Id = press.Control;
  event.Key = press.Key;
  // Any button ends a pause; the stick does not.
  event.Answers = press.Button;
  // No SDL_TEXTINPUT follows a pad's button, so the press brings its own text, if it has one.
  if (press.Text != nullptr) event.Text = press.Text;
  return event;
}

}  // namespace

Loudness LoudnessOf(const WindowSettings& settings) {
  Loudness loudness;
  loudness.Percent = settings.VolumePercent;
  loudness.Muted = settings.Muted;
  return loudness;
}

SdlPlatform::SdlPlatform(const WindowSettings& settings, std::optional<int64_t> startTimeOfDay)
    : settings_(settings), clock_(startTimeOfDay) {
  // Starts no subsystem: the window and the speaker each start theirs when they open.
  SDL_Init(0);
  speaker_.SetLevel(LoudnessOf(settings).Level());
}

SdlPlatform::~SdlPlatform() {
  // The members are destroyed only after this body, so what they hold of SDL is given back here,
  // before SDL_Quit.
  CloseAll();
  SDL_Quit();
}

bool SdlPlatform::OpenDisplay() {
  if (!window_.Open()) {
    // Remembered so that HoldLastPicture does not try for a window again after the run.
    displayFailed_ = true;
    return false;
  }
  speaker_.Open();
  gamepads_.Open();
  return true;
}

void SdlPlatform::PauseTime() {
  clock_.Pause();
  speaker_.Pause();
}

void SdlPlatform::ResumeTime() {
  // The clock goes first, since the speaker stamps its return with the clock's time.
  clock_.Resume();
  speaker_.Resume();
}

void SdlPlatform::TranslateWindowEvent(const SDL_Event& event, const PlayerEventSink& events) {
  switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      events(PlayerEvent::Of(Kind::Close));
      return;
    // Minimising can bring both events, so the sink may hear AttentionLost twice in a row.
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
      events(PlayerEvent::Of(Kind::AttentionLost));
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      events(PlayerEvent::Of(Kind::AttentionBack));
      break;
  }
  window_.HandleWindowEvent(event.window);
}

void SdlPlatform::Translate(const SDL_Event& event, const PlayerEventSink& events) {
  if (gamepads_.HandleEvent(event, [&](const PadPress& press) { events(PadEventOf(press)); })) {
    return;
  }
  switch (event.type) {
    case SDL_QUIT:
      events(PlayerEvent::Of(Kind::Close));
      break;
    case SDL_WINDOWEVENT:
      TranslateWindowEvent(event, events);
      break;
    case SDL_RENDER_DEVICE_RESET:
      window_.DeviceReset();
      break;
    case SDL_AUDIODEVICEREMOVED:
      // Microphones are passed over. A removal names the opened device, which the speaker compares
      // with its own; an addition gives only an index, so none is passed on.
      if (event.adevice.iscapture == 0) speaker_.DeviceRemoved(event.adevice.which);
      break;
    case SDL_AUDIODEVICEADDED:
      if (event.adevice.iscapture == 0) speaker_.DeviceAdded();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      events(KeyEventOf(event.key));
      break;
    case SDL_TEXTINPUT: {
      // A typed letter comes twice, as KeyDown from its key and as Text from here.
      PlayerEvent text = PlayerEvent::Of(Kind::Text);
      text.Text = event.text.text;
      events(text);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      events(PlayerEvent::Of(Kind::Click));
      break;
  }
}

void SdlPlatform::TakeEvents(const PlayerEventSink& events) {
  if (window_.IsOpen()) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) Translate(event, events);
  }
  // Asked even without a window, so that a signal ends a run in the terminal too.
  if (SdlClock::EndRequested()) events(PlayerEvent::Of(Kind::Close));
}

void SdlPlatform::SleepUntil(int64_t micros, int64_t realBy) {
  // realBy is on real time, 0 for no limit, and is moved onto the machine's clock: with now
  // 5000000, real 9000000 and realBy 9010000, a wait until 5050000 ends at 5010000.
  if (realBy != 0) micros = std::min(micros, clock_.NowMicros() + realBy - clock_.RealMicros());
  // A new sound stream waits for the sound server, which a busy machine
  // keeps waiting: it is made only in a wait with room for it, never in the
  // last stretch before a frame ends.
  if (micros - clock_.NowMicros() > kRoomForSoundMicros) speaker_.RetryIfGone();
  clock_.SleepUntil(micros, window_.IsOpen());
}

void SdlPlatform::SleepUntilReal(int64_t real) {
  const int64_t left = real - clock_.RealMicros();
  if (left <= 0) return;
  if (window_.IsOpen()) {
    // Rounded up, 1500 us to 2 ms: rounded down, the last fraction would be a wait of 0 and the
    // caller would spin. With no event to fill, SDL leaves what woke it in the queue for
    // TakeEvents.
    SDL_WaitEventTimeout(nullptr, static_cast<int>((left + 999) / 1000));
  } else {
    std::this_thread::sleep_for(std::chrono::microseconds(left));
  }
}

int64_t SdlPlatform::IdleMicros() const { return kIdleMicros; }

void SdlPlatform::LoudnessChanged(const Loudness& loudness) {
  settings_.VolumePercent = loudness.Percent;
  settings_.Muted = loudness.Muted;
  speaker_.SetLevel(loudness.Level());
}

void SdlPlatform::ShowInWait(int64_t micros) {
  // If showing took 3 ms of late the budget is 6 ms, and a wait with 5 ms left shows nothing
  // rather than overrun.
  if (const int64_t left = micros - clock_.NowMicros(); left > window_.ShowBudget()) {
    window_.ShowBeforeLongWait(left);
  }
}

int64_t SdlPlatform::WakeForShow(int64_t micros) const {
  // With a show due at 100 ms and a budget of 4 ms, a wait until 110 wakes at 100, but one until
  // 103 sleeps through.
  const bool showInTime =
      window_.ShowPending() && window_.NextShowMicros() + window_.ShowBudget() < micros;
  return showInTime ? std::min(micros, window_.NextShowMicros()) : micros;
}

void SdlPlatform::ShowIfDue() {
  PresentTextScreen();
  window_.ShowIfDue();
}

void SdlPlatform::ShowWhilePaused() {
  PresentTextScreen();
  // Does not look at the next show's time, which is on the clock that PauseTime stops.
  window_.ShowWhilePaused();
}

void SdlPlatform::PresentTextScreen() {
  // Shown afresh in every wait, for a window that was resized meanwhile.
  if (onTextScreen_) window_.Present(textScreen_);
}

void SdlPlatform::ShowMark(const std::string& mark, bool afterRun) {
  // The text screen's text begins at the top; its marks go below it.
  window_.SetMark(mark,
                  afterRun ? SdlWindow::MarkCorner::BottomLeft : SdlWindow::MarkCorner::TopLeft);
}

void SdlPlatform::WhenTheDisplayGoes(std::function<void()> duties) {
  window_.WhenTheDisplayGoes([this, duties = std::move(duties)] {
    saving_.Wait();
    duties();
  });
}

void SdlPlatform::SaveRecording(const RecordingEncoder& recording) {
  // A save asked for while the one before is still on its way follows it,
  // with the recording as it is now.
  if (saving_.Busy()) {
    // Holds one save: a further request replaces the one waiting. The time is that of the request,
    // not of the writing.
    waitingSave_.emplace(WaitingSave{recording, LocalTimeNow()});
  } else {
    StartSaving(recording, LocalTimeNow());
  }
}

void SdlPlatform::StartSaving(const RecordingEncoder& recording, const std::tm& when) {
  // Recording and time are copied, so the game may go on recording and TakeNote may drop its
  // waiting save meanwhile.
  saving_.Start([recording, when] {
    const std::string folder = DocumentsDir(Missing::Make);
    std::string error;
    const std::optional<std::string> path =
        wellenfloh::SaveRecording(folder, when, recording, error);
    // Read before the messages below, which may change errno.
    const int failure = errno;
    if (path) {
      std::fprintf(stderr, "wellenfloh: recording saved in %s\n", path->c_str());
    } else {
      std::fprintf(stderr, "wellenfloh: no recording saved in %s: %s\n", folder.c_str(),
                   error.c_str());
    }
    return SavedNote(SavedKind::Recording, path, failure);
  });
}

std::optional<std::string> SdlPlatform::TakeNote() {
  // One note a call: a screenshot's goes first, and the recording's stays for the next call.
  if (std::optional<std::string> note = window_.ScreenshotTaken()) return note;
  std::optional<std::string> note = saving_.Done();
  // The only place a waiting save is started, so TakeNote must go on being called. Done comes
  // first, to collect the finished save's note before the next begins.
  if (waitingSave_ && !saving_.Busy()) {
    StartSaving(waitingSave_->Recording, waitingSave_->When);
    waitingSave_.reset();
  }
  return note;
}

bool SdlPlatform::ShowTextScreen(std::string_view console) {
  if (!HoldLastPicture()) return false;
  TextScreen text;
  text.Write(console);
  // Below the banner, right of what the program wrote.
  constexpr int kPanelRow = 4, kPanelColumn = 42;
  for (size_t i = 0; i < endPanel_.size(); ++i) {
    text.WriteAt(kPanelRow + static_cast<int>(i), kPanelColumn, endPanel_[i]);
  }
  // Each panel is shown once; if no window could be had, its lines are kept.
  endPanel_.clear();
  // The window keeps only a pointer to the screen presented, so this one is a member and not a
  // local.
  textScreen_.Pages[0] = text.PageWithCursor();
  onTextScreen_ = true;
  PresentTextScreen();
  return true;
}

bool SdlPlatform::HoldLastPicture() {
  if (displayFailed_ || !window_.Open(/*quiet=*/true)) return false;
  // What was typed while the game ended is not an answer to the screen.
  SDL_PumpEvents();
  // Drops only what is already queued, hence the pump before it. The range takes in keys, text and
  // mouse buttons, but leaves SDL_QUIT and the window's events to be handled.
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEBUTTONUP);
  return true;
}

void SdlPlatform::TextScreenDone(bool leave) {
  // From here on the waits no longer present the text screen over the game's picture.
  onTextScreen_ = false;
  if (leave) CloseAll();
}

// May run more than once, as after TextScreenDone and again in the destructor: the window and the
// speaker then find nothing open.
void SdlPlatform::CloseAll() {
  gamepads_.Close();
  speaker_.Close();
  window_.Close();
}

}  // namespace wellenfloh

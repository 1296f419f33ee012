#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <string_view>

#include "machines/desktop/note_in_background.h"
#include "machines/desktop/settings.h"
#include "machines/recording/recording_file.h"
#include "machines/sdl/sdl_clock.h"
#include "machines/sdl/sdl_gamepad.h"
#include "machines/sdl/sdl_speaker.h"
#include "machines/sdl/sdl_window.h"
#include "machines/shared/player_machine.h"

union SDL_Event;

namespace wellenfloh {

// The PC on a modern desktop, as the player machine's platform: the
// graphics screen is a window, the speaker the sound card, the keyboard the
// window's keys, the BIOS clock the monotonic clock. Text mode is the
// terminal the program was started from.
//
// Closing the window, the window destroyed from outside, SIGINT, SIGTERM
// and SIGHUP end the program at once with exit code 0, from inside the next
// wait or poll, which every loop of the game reaches within a frame; the
// display going away ends it with code 0 at once.
//
// Losing the window's focus or minimising it is losing the player's
// attention. Gamepads are keys too: their controls stand for the keyboard's.
// Screenshots go into the pictures folder, saved recordings into the
// documents folder, both written beside the game.
class SdlPlatform : public PlayerPlatform {
 public:
  // After a run that ended by itself the window shows the text screen for
  // a few seconds without an answer.
  static constexpr AfterRunLimits kAfterRun{6000000, true, true};

  // startTimeOfDay, if given, stands in for the local time of day at start.
  explicit SdlPlatform(const WindowSettings& settings = {},
                       std::optional<int64_t> startTimeOfDay = std::nullopt);
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // See SdlSpeaker::LogTo.
  bool LogSpeakerTo(const std::string& path) { return speaker_.LogTo(path); }
  // The settings as they stand now, with the player's changes.
  const WindowSettings& Settings() const { return settings_; }
  // What must be done when the display goes away, which ends the program at
  // once: a recording being saved is finished first.
  void WhenTheDisplayGoes(std::function<void()> duties);

  bool OpenDisplay() override;
  // The window stays for the text screen that follows.
  void CloseDisplay() override {}
  int64_t NowMicros() override { return clock_.NowMicros(); }
  int64_t RealMicros() override { return clock_.RealMicros(); }
  int64_t StartTimeOfDayMicros() override { return clock_.StartTimeOfDayMicros(); }
  void PauseTime() override;
  void ResumeTime() override;
  void TakeEvents(const PlayerEventSink& events) override;
  void SleepUntil(int64_t micros, int64_t realBy) override;
  void SleepUntilReal(int64_t real) override;
  int64_t IdleMicros() const override;
  void SetSpeaker(uint16_t hz) override { speaker_.Set(hz); }
  void LoudnessChanged(const Loudness& loudness) override;
  void Present(const Screen& screen) override { window_.Present(screen); }
  void ShowInWait(int64_t micros) override;
  int64_t WakeForShow(int64_t micros) const override;
  void ShowIfDue() override;
  void ShowWhilePaused() override;
  void ShowMark(const std::string& mark, bool afterRun) override;
  void ToggleFullscreen() override { window_.ToggleFullscreen(); }
  void TakeScreenshot() override { window_.TakeScreenshot(); }
  void SaveRecording(const RecordingEncoder& recording) override;
  std::optional<std::string> TakeNote() override;
  bool ShowTextScreen(std::string_view console) override;
  bool HoldLastPicture() override;
  // Lines the next text screen shows in a panel over its right side.
  void SetEndPanel(std::vector<std::string> lines) { endPanel_ = std::move(lines); }
  void TextScreenDone(bool leave) override;
  void EndAtOnce() override { CloseAll(); }

 private:
  // The window's event in the player machine's words, if it is one of
  // them; the window's own (sizes, devices) are handled here.
  void Translate(const SDL_Event& event, const PlayerEventSink& events);
  void TranslateWindowEvent(const SDL_Event& event, const PlayerEventSink& events);
  void PresentTextScreen();
  void StartSaving(const RecordingEncoder& recording, const std::tm& when);
  void CloseAll();

  WindowSettings settings_;
  bool displayFailed_ = false;
  bool onTextScreen_ = false;
  std::vector<std::string> endPanel_;
  Screen textScreen_;
  SdlClock clock_;
  SdlWindow window_{clock_, settings_};
  SdlSpeaker speaker_{clock_};
  SdlGamepads gamepads_;
  NoteInBackground saving_;
  struct WaitingSave {
    RecordingEncoder Recording;
    std::tm When;
  };
  std::optional<WaitingSave> waitingSave_;
};

// The loudness the settings give.
Loudness LoudnessOf(const WindowSettings& settings);

// The window machine whole: the player machine on the window.
struct WindowMachine {
  explicit WindowMachine(const WindowSettings& settings = {},
                         std::optional<int64_t> startTimeOfDay = std::nullopt)
      : Window(settings, startTimeOfDay),
        Player(Window, LoudnessOf(settings), settings.PauseOnFocusLoss) {}

  SdlPlatform Window;
  PlayerMachine Player;
};

}  // namespace wellenfloh

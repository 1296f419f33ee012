#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "machines/sdl/sdl_clock.h"
#include "machines/sdl/sdl_gamepad.h"
#include "machines/sdl/sdl_keys.h"
#include "machines/desktop/note_in_background.h"
#include "machines/desktop/settings.h"
#include "machines/recording/recording_file.h"
#include "machines/shared/machine_controls.h"
#include "machines/sdl/sdl_speaker.h"
#include "machines/sdl/sdl_window.h"
#include "machines/shared/typematic.h"
#include "pc/backend.h"

union SDL_Event;

namespace wellenfloh {

// The PC on a modern desktop: the graphics screen is a window, the speaker
// the sound card, the keyboard the window's keys, the BIOS clock the
// monotonic clock. Text mode is the terminal the program was started from.
//
// Closing the window, the window destroyed from outside, SIGINT, SIGTERM
// and SIGHUP end the program at once with exit code 0, from inside the next
// wait or poll, which every loop of the game reaches within a frame; the
// display going away ends it with code 0 at once.
//
// Held keys repeat as a PC keyboard's do, into an empty buffer; the
// desktop's own repeats are dropped.
//
// The machine's own keys (MachineControls) pause it inside its waits and
// polls, where the program does not notice, change the loudness, go
// fullscreen, take screenshots and save the recording; a mark over the
// picture tells of them.
// Losing the window's focus or minimising it pauses too, until it comes
// back (unless the settings say otherwise).
//
// Gamepads type the keys their controls stand for, held ones repeating as
// keys do.
//
// When the program has ended by itself, the window stays and shows the text
// screen the PC shows then, until the player answers it.
class SdlBackend : public Backend, private MachinePanel {
 public:
  // startTimeOfDay, if given, stands in for the local time of day at start.
  explicit SdlBackend(const WindowSettings& settings = {},
                      std::optional<int64_t> startTimeOfDay = std::nullopt);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  bool OpenDisplay() override;
  void CloseDisplay() override;
  int64_t NowMicros() override { return clock_.NowMicros(); }
  int64_t StartTimeOfDayMicros() override { return clock_.StartTimeOfDayMicros(); }
  void WaitUntil(int64_t micros, const KeystrokeSink& keys) override;
  void WaitForKeystroke(const KeystrokeSink& keys) override;
  void PollKeystrokes(const KeystrokeSink& keys) override;
  void KeysWaiting(bool waiting) override { typematic_.KeysWaiting(waiting); }
  void SetSpeaker(uint16_t hz) override { speaker_.Set(hz); }
  void Present(const Screen& screen) override { window_.Present(screen); }

  // See SdlSpeaker::LogTo.
  bool LogSpeakerTo(const std::string& path) { return speaker_.LogTo(path); }

  // The recording of the run, which the machine's key saves as a file in the
  // documents folder; none (in a replay) until told.
  void KeepRecording(const RecordingEncoder* recording) { recording_ = recording; }

  // A mark for a moment: the replay's new speed ("Wiedergabe 4x").
  void ShowReplaySpeed(int speed);

  // What must be done when the display goes away, which ends the program at
  // once: a recording being saved is finished first.
  void WhenTheDisplayGoes(std::function<void()> duties);

  // The settings as they stand now, with the player's changes.
  const WindowSettings& Settings() const { return settings_; }

  // After a run that ended by itself: the text screen with the console text
  // the program wrote (UTF-8), until a key, a click or a few seconds; then
  // the window closes, unless Enter asks for a new run in it.
  enum class EndChoice { NewRun, Done };
  EndChoice ShowEndScreen(std::string_view console);

 private:
  // Hands typed keys to keys and handles the window's own events; false if
  // the window was closed.
  bool HandleEvent(const SDL_Event& event, const KeystrokeSink& keys);
  void HandleKeyDown(const SDL_KeyboardEvent& event, const KeystrokeSink& keys);
  void HandlePad(const PadPress& press, const KeystrokeSink& keys);
  // Takes the window's events, stays in a pause until it ends, and ends the
  // program if the window was closed or a signal came.
  void CheckForEnd(const KeystrokeSink& keys);
  void TakeEvents(const KeystrokeSink& keys);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  // The mark that is due, with a screenshot's or a saved recording's note
  // once it is known.
  void UpdateMark();
  void PauseMachine() override;
  void ResumeMachine() override;
  void LoudnessChanged(const Loudness& loudness) override;
  void ToggleFullscreen() override { window_.ToggleFullscreen(); }
  void TakeScreenshot() override { window_.TakeScreenshot(); }
  bool SaveRecording() override;
  void StartSaving(const RecordingEncoder& recording, const std::tm& when);
  void ShowMark(const std::string& mark) override;
  [[noreturn]] void EndAtOnce();
  void CloseAll();
  // The end screen's answer to an event, if it is one.
  std::optional<EndChoice> EndScreenAnswer(const SDL_Event& event);

  WindowSettings settings_;
  bool endedAtOnce_ = false;
  bool displayFailed_ = false;
  Screen textScreen_;
  SdlClock clock_;
  SdlWindow window_{clock_, settings_};
  SdlSpeaker speaker_{clock_};
  SdlGamepads gamepads_;
  PcKeyboard keys_;
  Typematic typematic_;
  MachineControls controls_;
  bool dropText_ = false;  // the text of the key just pressed is not typed
  bool onEndScreen_ = false;
  const RecordingEncoder* recording_ = nullptr;
  NoteInBackground saving_;
  struct WaitingSave {
    RecordingEncoder Recording;
    std::tm When;
  };
  std::optional<WaitingSave> waitingSave_;
};

}  // namespace wellenfloh

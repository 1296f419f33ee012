#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machines/shared/loudness.h"
#include "machines/sdl/sdl_clock.h"
#include "machines/sdl/sdl_gamepad.h"
#include "machines/sdl/sdl_keys.h"
#include "machines/desktop/settings.h"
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
// Closing the window, SIGINT and SIGTERM end the program at once with exit
// code 0, from inside the next wait or poll, which every loop of the game
// reaches within a frame.
//
// Held keys repeat as a PC keyboard's do, into an empty buffer; the
// desktop's own repeats are dropped.
//
// The Pause key (or Ctrl+P) pauses the machine inside its waits and polls, where the
// program does not notice: the clock stands still, the speaker is silent,
// the picture stays with a mark over it, and the next key goes on without
// being typed. Losing the window's focus or minimising it pauses too, until
// it comes back (unless the settings say otherwise).
//
// Ctrl+M mutes, Ctrl with plus or minus (also on the keypad) makes the
// sound louder or softer; the loudness shows for a moment in the same place.
//
// Gamepads type the keys their controls stand for, held ones repeating as
// keys do.
//
// Ctrl+S takes a screenshot; a note in the same place says where it went.
//
// When the program has ended by itself, the window stays and shows the text
// screen the PC shows then, until the player answers it.
class SdlBackend : public Backend {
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
  // The pause begins or ends; a pause for the window's focus ends when the
  // focus comes back.
  void Pause(bool forFocus);
  void Resume();
  // Ctrl with a loudness key; false for any other key.
  bool ChangeLoudness(const SDL_Keysym& key);
  // A note over the picture for micros of the desktop's time.
  void ShowBriefly(const std::string& text, int64_t micros);
  // The mark that is due: a brief note (the loudness, a screenshot's), else
  // PAUSE or the end screen's hint.
  void ShowMark();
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
  bool dropText_ = false;     // the text of the key just pressed is not typed
  bool pauseForFocus_ = false;
  Loudness loudness_;
  std::string briefMark_;
  int64_t briefMarkUntil_ = 0;  // in the desktop's time
  bool onEndScreen_ = false;
};

}  // namespace wellenfloh

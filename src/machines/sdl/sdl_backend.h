#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "machines/sdl/sdl_clock.h"
#include "machines/sdl/sdl_keys.h"
#include "machines/sdl/sdl_settings.h"
#include "machines/sdl/sdl_speaker.h"
#include "machines/sdl/sdl_window.h"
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
// When the program has ended by itself, the window stays and shows the text
// screen the PC shows then, until the player answers it.
class SdlBackend : public Backend {
 public:
  explicit SdlBackend(const SdlSettings& settings = {});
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
  void SetSpeaker(uint16_t hz) override { speaker_.Set(hz); }
  void Present(const Screen& screen) override { window_.Present(screen); }

  // The settings as they stand now, with the player's changes.
  const SdlSettings& Settings() const { return settings_; }

  // After a run that ended by itself: the text screen with the console text
  // the program wrote (UTF-8), until a key, a click or a few seconds; then
  // the window closes, unless Enter asks for a new run in it.
  enum class EndChoice { NewRun, Done };
  EndChoice ShowEndScreen(std::string_view console);

 private:
  // Hands typed keys to keys and handles the window's own events; false if
  // the window was closed.
  bool HandleEvent(const SDL_Event& event, const KeystrokeSink& keys);
  // Takes the window's events, and ends the program if the window was closed
  // or a signal came.
  void CheckForEnd(const KeystrokeSink& keys);
  [[noreturn]] void EndAtOnce();
  // The end screen's answer to an event, if it is one.
  std::optional<EndChoice> EndScreenAnswer(const SDL_Event& event);

  SdlSettings settings_;
  bool endedAtOnce_ = false;
  bool displayFailed_ = false;
  Screen textScreen_;
  SdlClock clock_;
  SdlWindow window_{clock_, settings_};
  SdlSpeaker speaker_{clock_};
  PcKeyboard keys_;
};

}  // namespace wellenfloh

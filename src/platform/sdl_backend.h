#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/backend.h"
#include "platform/screen.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;
struct SDL_Rect;
union SDL_Event;

namespace wellenfloh {

class LiveSpeaker;
class PictureScaler;

// The PC on a modern desktop: the graphics screen is a window, the speaker
// the sound card, the keyboard the window's keys, the BIOS clock the
// monotonic clock. Text mode is the terminal the program was started from.
//
// Closing the window, SIGINT and SIGTERM end the program at once with exit
// code 0, from inside the next wait or poll, which every loop of the game
// reaches within a frame.
class SdlBackend : public Backend {
 public:
  SdlBackend();
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  bool OpenDisplay() override;
  void CloseDisplay() override;
  int64_t NowMicros() override;
  int64_t StartTimeOfDayMicros() override { return startTimeOfDay_; }
  void WaitUntil(int64_t micros, const KeystrokeSink& keys) override;
  void WaitForKeystroke(const KeystrokeSink& keys) override;
  void PollKeystrokes(const KeystrokeSink& keys) override;
  void SetSpeaker(uint16_t hz) override;
  void Present(const Screen& screen) override;

 private:
  bool OpenWindow();
  void DestroyWindow();
  bool CreateTextures();
  void DestroyTextures();
  void OpenSpeaker();
  void CloseSpeaker();
  static void FillSound(void* self, uint8_t* stream, int bytes);

  // Hands typed keys to keys and handles the window's own events; false if
  // the window was closed.
  bool HandleEvent(const SDL_Event& event, const KeystrokeSink& keys);
  // A keypad key is a cursor key unless text of it follows.
  void TypeKeypadKey(const KeystrokeSink& keys);
  void ToggleFullscreen();
  // Takes the window's events, and ends the program if the window was closed
  // or a signal came.
  void CheckForEnd(const KeystrokeSink& keys);
  [[noreturn]] void EndAtOnce();
  // Sleeps until micros, or less when an event of the window arrives.
  void Sleep(int64_t micros);

  bool ShowPending() const;
  void ShowIfDue();
  int64_t ShowBudget() const;
  // Shows the visual page if it changed or the window needs it; true if it
  // drew.
  bool Show();
  void DrawChange(const Screen::Page& page, const SDL_Rect& changed);

  std::chrono::steady_clock::time_point start_;
  int64_t startTimeOfDay_;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;  // the visual page at the window's size
  std::unique_ptr<PictureScaler> scaler_;
  int64_t refreshMicros_ = 16667;
  int64_t nextShow_ = 0;
  int64_t showMicros_ = 0;  // how long showing has taken of late
  const Screen* screen_ = nullptr;
  bool showWanted_ = false;
  bool redrawWanted_ = true;
  bool pageLoaded_ = false;
  Screen::Page shown_{};  // what picture_ shows

  uint32_t audioDevice_ = 0;
  std::unique_ptr<LiveSpeaker> speaker_;
  int64_t blockMicros_ = 0;
  bool silenceReported_ = false;

  std::optional<Keystroke> keypadKey_;  // pressed, its text not yet seen
};

}  // namespace wellenfloh

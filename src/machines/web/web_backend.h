#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "machines/pc_keys.h"
#include "machines/text_screen.h"
#include "machines/web/web_canvas.h"
#include "machines/web/web_clock.h"
#include "machines/web/web_speaker.h"
#include "pc/backend.h"

namespace wellenfloh {

// The PC in a browser tab: the screen is the page's canvas, the speaker Web
// Audio, the keyboard the page's keys, the BIOS clock the page's clock.
// Text mode is a text screen on the same canvas, shown before graphics
// start and after they end. The program runs on the page's own thread and
// lends it back in every wait.
class WebBackend : public Backend {
 public:
  WebBackend() = default;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  bool OpenDisplay() override;
  void CloseDisplay() override;
  int64_t NowMicros() override { return clock_.NowMicros(); }
  int64_t StartTimeOfDayMicros() override { return clock_.StartTimeOfDayMicros(); }
  void WaitUntil(int64_t micros, const KeystrokeSink& keys) override;
  void WaitForKeystroke(const KeystrokeSink& keys) override;
  void PollKeystrokes(const KeystrokeSink& keys) override;
  void SetSpeaker(uint16_t hz) override { speaker_.Set(hz); }
  void Present(const Screen& screen) override;

  // Console text, onto the text screen.
  void WriteConsole(std::string_view utf8);
  // After the program: the text screen, until the player asks for a new run.
  void WaitForRestart();

  // The page's audio thread asks for samples.
  const float* FillSound(int sampleRate, size_t count) { return speaker_.Fill(sampleRate, count); }
  // What the canvas shows: the visual page or the text screen.
  const Screen::Page& ShownPage() const;
  const TextScreen& Text() const { return text_; }

 private:
  // Shows the picture if it changed and a refresh of the page has passed
  // since it was last shown.
  void ShowIfDue();
  // Sleeps until micros, or until the next show if that comes first.
  void SleepUntil(int64_t micros);

  WebClock clock_;
  WebCanvas canvas_;
  WebSpeaker speaker_{clock_};
  PcKeyboard keys_;
  TextScreen text_;
  const Screen* screen_ = nullptr;
  bool displayOpen_ = false;
  bool showWanted_ = true;
  int64_t nextShow_ = 0;
};

}  // namespace wellenfloh

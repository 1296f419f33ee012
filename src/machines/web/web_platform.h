#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machines/shared/loudness.h"
#include "machines/shared/player_machine.h"
#include "machines/shared/text_screen.h"
#include "machines/web/web_canvas.h"
#include "machines/web/web_clock.h"
#include "machines/web/web_speaker.h"

namespace wellenfloh {

// The PC in a browser tab, as the player machine's platform: the screen is
// the page's canvas, the speaker Web Audio, the keyboard the page's keys,
// the BIOS clock the page's clock. Text mode is a text screen on the same
// canvas, shown before graphics start and after they end. The program runs
// on the page's own thread and lends it back in every wait.
//
// The page drops the browser's own repeats of held keys, and a page that
// loses the keys lets go of them all. It keeps the loudness for the next
// visit, offers screenshots and recordings as downloads, and goes fullscreen
// itself. A hidden tab stops the page's clock underneath all this.
class WebPlatform : public PlayerPlatform {
 public:
  // After the run the page shows the text screen for as long as it is
  // there: it cannot close its tab, and its bar tells how to play again.
  static constexpr AfterRunLimits kAfterRun{0, false, false};

  // loudness is the player's, and outlasts the machine.
  explicit WebPlatform(Loudness& loudness);
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  // Ends the run from inside its next wait, as closing a window would: the
  // page wants the machine for something else (a replay).
  void EndRun() { endWanted_ = true; }
  // Console text, onto the text screen.
  void WriteConsole(std::string_view utf8);
  // The page's audio plays at sampleRate from now on.
  void StartSound(int sampleRate) { speaker_.Start(sampleRate); }
  // What the canvas shows: the visual page or the text screen.
  const Screen::Page& ShownPage() const;
  const TextScreen& Text() const { return text_; }

  bool OpenDisplay() override;
  void CloseDisplay() override;
  int64_t NowMicros() override { return clock_.NowMicros(); }
  int64_t RealMicros() override { return clock_.RealMicros(); }
  int64_t StartTimeOfDayMicros() override { return clock_.StartTimeOfDayMicros(); }
  void PauseTime() override;
  void ResumeTime() override;
  void TakeEvents(const PlayerEventSink& events) override;
  void SleepUntil(int64_t micros, int64_t realBy) override;
  void SleepUntilReal(int64_t real) override { clock_.SleepUntilReal(real); }
  int64_t IdleMicros() const override;
  void SetSpeaker(uint16_t hz) override { speaker_.Set(hz); }
  void LoudnessChanged(const Loudness& loudness) override;
  void Present(const Screen& screen) override;
  void ShowInWait(int64_t) override { ShowIfDue(); }
  int64_t WakeForShow(int64_t micros) const override;
  // Shows the picture if it changed and a refresh of the page has passed
  // since it was last shown; while paused, at once.
  void ShowIfDue() override;
  void ShowWhilePaused() override { ShowIfDue(); }
  void ShowMark(const std::string& mark, bool afterRun) override;
  // The page goes fullscreen itself, inside the key's own event: browsers
  // allow it nowhere else.
  void ToggleFullscreen() override {}
  void TakeScreenshot() override;
  void SaveRecording(const RecordingEncoder& recording) override;
  std::optional<std::string> TakeNote() override;
  // The console text is on the text screen already.
  bool ShowTextScreen(std::string_view console) override;
  bool HoldLastPicture() override;
  void TextScreenDone(bool leave) override;

 private:
  // The time after the run begins: the page waits for the player's answer.
  void AwaitAnswer();

  WebClock clock_;
  WebCanvas canvas_;
  WebSpeaker speaker_;
  Loudness& loudness_;
  TextScreen text_;
  const Screen* screen_ = nullptr;
  bool displayOpen_ = false;
  bool showWanted_ = true;
  bool endWanted_ = false;
  bool onTextScreen_ = false;
  int64_t nextShow_ = 0;
  std::vector<std::string> notes_;  // the oldest first
};

// The page machine whole: the player machine on the page.
struct PageMachine {
  explicit PageMachine(Loudness& loudness) : Page(loudness), Player(Page, loudness) {}

  WebPlatform Page;
  PlayerMachine Player;
};

}  // namespace wellenfloh

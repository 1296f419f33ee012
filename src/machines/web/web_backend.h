#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "machines/recording/recording_file.h"
#include "machines/shared/loudness.h"
#include "machines/shared/machine_controls.h"
#include "machines/shared/pc_keys.h"
#include "machines/shared/text_screen.h"
#include "machines/shared/typematic.h"
#include "machines/web/web_canvas.h"
#include "machines/web/web_clock.h"
#include "machines/web/web_keys.h"
#include "machines/web/web_speaker.h"
#include "pc/backend.h"

namespace wellenfloh {

// The PC in a browser tab: the screen is the page's canvas, the speaker Web
// Audio, the keyboard the page's keys, the BIOS clock the page's clock.
// Text mode is a text screen on the same canvas, shown before graphics
// start and after they end. The program runs on the page's own thread and
// lends it back in every wait.
//
// Held keys repeat as a PC keyboard's do, into an empty buffer; the
// browser's own repeats are dropped, and a page that loses the keys lets go
// of them all.
//
// The machine's own keys (MachineControls) pause it inside its waits and
// polls, where the program does not notice, and change the loudness; a mark
// over the picture tells of them. A hidden tab stops the page's clock
// underneath all this.
class WebBackend : public Backend, private MachinePanel {
 public:
  // loudness is the player's, and outlasts the machine.
  explicit WebBackend(Loudness& loudness);
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  bool OpenDisplay() override;
  void CloseDisplay() override;
  int64_t NowMicros() override { return clock_.NowMicros(); }
  int64_t StartTimeOfDayMicros() override { return clock_.StartTimeOfDayMicros(); }
  void WaitUntil(int64_t micros, const KeystrokeSink& keys) override;
  void WaitForKeystroke(const KeystrokeSink& keys) override;
  void PollKeystrokes(const KeystrokeSink& keys) override;
  void KeysWaiting(bool waiting) override { typematic_.KeysWaiting(waiting); }
  void SetSpeaker(uint16_t hz) override { speaker_.Set(hz); }
  void Present(const Screen& screen) override;

  // The recording of the run, which the machine's key offers as a download;
  // none (in a replay) until told.
  void KeepRecording(const RecordingEncoder* recording) { recording_ = recording; }
  // Ends the run from inside its next wait, as closing a window would: the
  // page wants the machine for something else (a replay).
  void EndRun() { endWanted_ = true; }

  // Console text, onto the text screen.
  void WriteConsole(std::string_view utf8);
  // After the program: the text screen, until the player asks for a new run;
  // the machine's keys work meanwhile.
  void WaitForRestart();

  // The page's audio thread asks for samples.
  const float* FillSound(int sampleRate, size_t count) { return speaker_.Fill(sampleRate, count); }
  // What the canvas shows: the visual page or the text screen.
  const Screen::Page& ShownPage() const;
  const TextScreen& Text() const { return text_; }

 private:
  // Shows the picture if it changed and a refresh of the page has passed
  // since it was last shown; while paused, at once.
  void ShowIfDue();
  // Sleeps until micros, or until the next show, the next repeat of a held
  // key or the end of the loudness mark if one comes first.
  void SleepUntil(int64_t micros);
  // Sleeps until real on the page's clock, or the end of a note.
  void SleepUntilReal(int64_t real);
  // Hands typed keys and a held key's repeat to keys, and stays in a pause
  // until it ends.
  void TakeKeys(const KeystrokeSink& keys);
  void TakePageKeys(const KeystrokeSink& keys);
  void HandleKeyDown(const PageKey& key, const KeystrokeSink& keys);
  void PauseMachine() override;
  void ResumeMachine() override;
  void LoudnessChanged(const Loudness& loudness) override;
  // The page goes fullscreen itself, inside the key's own event: browsers
  // allow it nowhere else.
  void ToggleFullscreen() override {}
  void TakeScreenshot() override {}
  bool SaveRecording() override;
  void ShowMark(const std::string& mark) override;

  WebClock clock_;
  WebCanvas canvas_;
  WebSpeaker speaker_{clock_};
  PcKeyboard keys_;
  Typematic typematic_;
  Loudness& loudness_;
  MachineControls controls_;
  TextScreen text_;
  const Screen* screen_ = nullptr;
  bool displayOpen_ = false;
  bool showWanted_ = true;
  bool endWanted_ = false;
  const RecordingEncoder* recording_ = nullptr;
  int64_t nextShow_ = 0;
};

}  // namespace wellenfloh

#include "machines/web/web_backend.h"

#include <algorithm>
#include <string>

#include "machines/shared/saved_files.h"
#include "machines/web/web_doorway.h"
#include "pc/machine.h"

namespace wellenfloh {
namespace {

// The picture is shown at most this often, the rate of a common monitor.
constexpr int64_t kRefreshMicros = 16667;
// How long a wait for a key or a click sleeps before it looks again (the
// page wakes the program sooner when it has news).
constexpr int64_t kIdleMicros = 1000000;

}  // namespace

WebBackend::WebBackend(Loudness& loudness) : loudness_(loudness), controls_(*this, loudness) {
  speaker_.SetLevel(loudness_.Level());
}

bool WebBackend::OpenDisplay() {
  displayOpen_ = true;
  showWanted_ = true;
  return true;
}

void WebBackend::CloseDisplay() {
  displayOpen_ = false;
  showWanted_ = true;
}

void WebBackend::Present(const Screen& screen) {
  // Only the address is kept and read again at later shows, so screen must stay alive while the
  // display is open.
  screen_ = &screen;
  showWanted_ = true;
}

void WebBackend::WriteConsole(std::string_view utf8) {
  text_.Write(utf8);
  if (!displayOpen_) showWanted_ = true;
}

const Screen::Page& WebBackend::ShownPage() const {
  // A display just opened for the first time shows the text until Present has named a screen.
  return displayOpen_ && screen_ != nullptr ? screen_->Visible() : text_.Page();
}

void WebBackend::ShowIfDue() {
  if (!showWanted_) return;
  if (!canvas_.NeedsDrawing(ShownPage())) {
    showWanted_ = false;
    return;
  }
  // In a pause NowMicros stands still and might never reach nextShow_, so the limit is waived.
  // Otherwise a picture shown at 100000 is followed by the next at 116667 or later.
  if (!controls_.Paused() && NowMicros() < nextShow_) return;
  showWanted_ = false;
  canvas_.Show(ShownPage());
  nextShow_ = NowMicros() + kRefreshMicros;
}

void WebBackend::SleepUntil(int64_t micros) {
  if (showWanted_) micros = std::min(micros, nextShow_);
  // micros and nextShow_ are machine time; RealAt turns them into the page's time, in which the
  // sleep and the note's end are counted.
  SleepUntilReal(clock_.RealAt(typematic_.WakeBy(micros)));
}

void WebBackend::SleepUntilReal(int64_t real) {
  // 0 means that no note is waiting to end.
  if (controls_.NoteEndsAt() != 0) real = std::min(real, controls_.NoteEndsAt());
  clock_.SleepUntilReal(real);
}

void WebBackend::HandleKeyDown(const PageKey& key, const KeystrokeSink& keys) {
  if (!controls_.KeyDown(key.Machine, !IsModifierCode(key.Code), clock_.RealMicros())) return;
  // Press comes before the typing: it clears the last key's stroke, and Typed keeps a new one only
  // while a key is held.
  typematic_.Press(KeyIdOfCode(key.Code), NowMicros());
  // As on the desktop: the press, then the text it typed.
  keys_.KeyDown(PcKeyOfCode(key.Code), typematic_.Typing(keys));
  if (!key.Text.empty()) keys_.Text(key.Text, typematic_.Typing(keys));
  keys_.EndOfText(typematic_.Typing(keys));
}

void WebBackend::TakePageKeys(const KeystrokeSink& keys) {
  PageKey key;
  while (TakePageKey(key)) {
    switch (key.What) {
      case PageKey::Down:
        HandleKeyDown(key, keys);
        break;
      case PageKey::Up:
        typematic_.Release(KeyIdOfCode(key.Code));
        break;
      case PageKey::Blur:
        // Keys let go of outside the page are never seen going up.
        typematic_.ReleaseAll();
        break;
    }
  }
}

void WebBackend::TakeKeys(const KeystrokeSink& keys) {
  // The exception leaves the program's wait from inside, before any more keys are taken.
  if (endWanted_) throw ProgramEnd{0};
  TakePageKeys(keys);
  while (controls_.Paused()) {
    controls_.UpdateMark(clock_.RealMicros());
    ShowIfDue();
    SleepUntilReal(clock_.RealMicros() + kIdleMicros);
    // The key that ends the pause arrives here, so the loop must go on taking keys.
    TakePageKeys(keys);
  }
  controls_.UpdateMark(clock_.RealMicros());
  // The clock is asked only while a key is held: the program waits often.
  if (typematic_.RepeatComing()) typematic_.TypeRepeat(NowMicros(), keys);
}

void WebBackend::PauseMachine() {
  clock_.Pause();
  speaker_.Pause();
  typematic_.ReleaseAll();
}

void WebBackend::ResumeMachine() {
  clock_.Resume();
  speaker_.Resume();
}

void WebBackend::LoudnessChanged(const Loudness& loudness) {
  loudness_ = loudness;
  speaker_.SetLevel(loudness.Level());
  KeepLoudness(loudness);
}

void WebBackend::TakeScreenshot() {
  const std::string name = SavedFileName(LocalTimeNow(), 1, "png");
  canvas_.SavePicture(ShownPage(), name);
  controls_.ShowNote(SavedNote("Bild", name), MachineControls::kFileNoteMicros,
                     clock_.RealMicros());
}

bool WebBackend::SaveRecording() {
  if (recording_ == nullptr) return false;
  const std::string name = SavedFileName(LocalTimeNow(), 1, "wfr");
  PageOfferDownload(recording_->Bytes(), name);
  controls_.ShowNote(SavedNote("Aufnahme", name), MachineControls::kFileNoteMicros,
                     clock_.RealMicros());
  return true;
}

void WebBackend::ShowMark(const std::string& mark) {
  if (canvas_.SetMark(mark)) showWanted_ = true;
}

void WebBackend::WaitUntil(int64_t micros, const KeystrokeSink& keys) {
  for (;;) {
    TakeKeys(keys);
    ShowIfDue();
    // Checked after keys and picture, so even a time already past serves both once; a sleep the
    // page cuts short just goes round again.
    if (NowMicros() >= micros) return;
    SleepUntil(micros);
  }
}

void WebBackend::WaitForKeystroke(const KeystrokeSink& keys) {
  bool typed = false;
  const KeystrokeSink noteTyped = [&](Keystroke key) {
    typed = true;
    keys(key);
  };
  for (;;) {
    TakeKeys(noteTyped);
    // Repeats of a held key count as well, since they pass through the same sink.
    if (typed) return;
    ShowIfDue();
    SleepUntil(NowMicros() + kIdleMicros);
  }
}

void WebBackend::PollKeystrokes(const KeystrokeSink& keys) {
  TakeKeys(keys);
  ShowIfDue();
}

void WebBackend::WaitForRestart() {
  speaker_.Set(0);
  typematic_.ReleaseAll();
  displayOpen_ = false;
  showWanted_ = true;
  TellPageRunning(false);
  while (!PageRestartWanted() && !endWanted_) {
    PageKey key;
    while (TakePageKey(key)) {
      if (key.What == PageKey::Down) controls_.KeyDown(key.Machine, false, clock_.RealMicros());
    }
    controls_.UpdateMark(clock_.RealMicros());
    ShowIfDue();
    // Woken for the show the refresh held back: the text screen follows
    // the program's last picture within a refresh.
    SleepUntil(NowMicros() + kIdleMicros);
  }
  TellPageRunning(true);
}

}  // namespace wellenfloh

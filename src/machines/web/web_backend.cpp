#include "machines/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <utility>

#include "machines/shared/picture_name.h"

namespace wellenfloh {
namespace {

// The picture is shown at most this often, the rate of a common monitor.
constexpr int64_t kRefreshMicros = 16667;
// How long a wait for a key or a click sleeps before it looks again (the
// page wakes the program sooner when it has news).
constexpr int64_t kIdleMicros = 1000000;

constexpr const char* kPauseMark = "PAUSE";
constexpr int64_t kLoudnessNoteMicros = 1500000;
constexpr int64_t kPictureNoteMicros = 2500000;

EM_JS(void, wf_program_running, (int running), { wfPage.programRunning(running !== 0); });
EM_JS(int, wf_restart_wanted, (), { return wfPage.takeRestart() ? 1 : 0; });

}  // namespace

WebBackend::WebBackend(Loudness& loudness) : loudness_(loudness) {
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
  screen_ = &screen;
  showWanted_ = true;
}

void WebBackend::WriteConsole(std::string_view utf8) {
  text_.Write(utf8);
  if (!displayOpen_) showWanted_ = true;
}

const Screen::Page& WebBackend::ShownPage() const {
  return displayOpen_ && screen_ != nullptr ? screen_->Visible() : text_.Page();
}

void WebBackend::ShowIfDue() {
  if (!showWanted_) return;
  if (!canvas_.NeedsDrawing(ShownPage())) {
    showWanted_ = false;
    return;
  }
  if (!clock_.Paused() && NowMicros() < nextShow_) return;
  showWanted_ = false;
  canvas_.Show(ShownPage());
  nextShow_ = NowMicros() + kRefreshMicros;
}

void WebBackend::SleepUntil(int64_t micros) {
  if (showWanted_) micros = std::min(micros, nextShow_);
  SleepUntilReal(clock_.RealAt(typematic_.WakeBy(micros)));
}

void WebBackend::SleepUntilReal(int64_t real) {
  if (noteShownUntil_ != 0) real = std::min(real, noteShownUntil_);
  clock_.SleepUntilReal(real);
}

void WebBackend::HandleKeyDown(const PageKey& key, const KeystrokeSink& keys) {
  if (ChangeLoudness(key.Machine)) return;
  if (key.Machine == MachineKey::Screenshot) return SavePicture();
  if (key.Machine == MachineKey::Pause || (clock_.Paused() && !IsModifierCode(key.Code))) {
    if (clock_.Paused()) {
      Resume();
    } else {
      Pause();
    }
    return;
  }
  if (clock_.Paused()) return;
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
  TakePageKeys(keys);
  while (clock_.Paused()) {
    ShowMark();
    ShowIfDue();
    SleepUntilReal(clock_.RealMicros() + kIdleMicros);
    TakePageKeys(keys);
  }
  ShowMark();
  // The clock is asked only while a key is held: the program waits often.
  if (typematic_.RepeatComing()) typematic_.TypeRepeat(NowMicros(), keys);
}

void WebBackend::Pause() {
  clock_.Pause();
  speaker_.Pause();
  typematic_.ReleaseAll();
  ShowMark();
}

void WebBackend::Resume() {
  clock_.Resume();
  speaker_.Resume();
  ShowMark();
}

bool WebBackend::ChangeLoudness(MachineKey key) {
  switch (key) {
    case MachineKey::Mute:
      loudness_.ToggleMute();
      break;
    case MachineKey::Louder:
      loudness_.Louder();
      break;
    case MachineKey::Softer:
      loudness_.Softer();
      break;
    default:
      return false;
  }
  speaker_.SetLevel(loudness_.Level());
  KeepLoudness(loudness_);
  ShowNote(loudness_.Mark(), kLoudnessNoteMicros);
  return true;
}

void WebBackend::SavePicture() {
  const std::time_t now = std::time(nullptr);
  std::tm when{};
  localtime_r(&now, &when);
  const std::string name = PictureName(when);
  canvas_.SavePicture(ShownPage(), name);
  ShowNote(PictureSavedNote(name), kPictureNoteMicros);
}

void WebBackend::ShowNote(std::string note, int64_t micros) {
  note_ = std::move(note);
  noteShownUntil_ = clock_.RealMicros() + micros;
  ShowMark();
}

void WebBackend::ShowMark() {
  if (noteShownUntil_ != 0 && clock_.RealMicros() >= noteShownUntil_) noteShownUntil_ = 0;
  const std::string mark = noteShownUntil_ != 0 ? note_
                           : clock_.Paused()    ? kPauseMark
                                                : "";
  if (canvas_.SetMark(mark)) showWanted_ = true;
}

void WebBackend::WaitUntil(int64_t micros, const KeystrokeSink& keys) {
  for (;;) {
    TakeKeys(keys);
    ShowIfDue();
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
  wf_program_running(0);
  while (wf_restart_wanted() == 0) {
    ShowMark();
    ShowIfDue();
    // Woken for the show the refresh held back: the text screen follows
    // the program's last picture within a refresh.
    SleepUntil(NowMicros() + kIdleMicros);
  }
  wf_program_running(1);
}

}  // namespace wellenfloh

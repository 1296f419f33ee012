#include "machines/web/web_platform.h"

#include <algorithm>
#include <string>

#include "machines/recording/recording_file.h"
#include "machines/shared/saved_files.h"
#include "machines/web/web_doorway.h"
#include "machines/web/web_keys.h"

namespace wellenfloh {
namespace {

using Kind = PlayerEvent::Kind;

// The picture is shown at most this often, the rate of a common monitor.
constexpr int64_t kRefreshMicros = 16667;
// How long a wait for a key or a click sleeps before it looks again (the
// page wakes the program sooner when it has news).
constexpr int64_t kIdleMicros = 1000000;

PlayerEvent KeyEventOf(const PageKey& key) {
  switch (key.What) {
    case PageKey::Down: {
      PlayerEvent event = PlayerEvent::Of(Kind::KeyDown);
      event.Id = KeyIdOfCode(key.Code);
      event.Key = PcKeyOfCode(key.Code);
      event.Machine = key.Machine;
      event.Answers = !IsModifierCode(key.Code);
      event.Text = key.Text;
      return event;
    }
    case PageKey::Up: {
      PlayerEvent event = PlayerEvent::Of(Kind::KeyUp);
      event.Id = KeyIdOfCode(key.Code);
      return event;
    }
    case PageKey::Blur:
      break;
  }
  return PlayerEvent::Of(Kind::KeysLost);
}

}  // namespace

WebPlatform::WebPlatform(Loudness& loudness) : loudness_(loudness) {
  speaker_.SetLevel(loudness_.Level());
}

bool WebPlatform::OpenDisplay() {
  displayOpen_ = true;
  showWanted_ = true;
  return true;
}

void WebPlatform::CloseDisplay() {
  displayOpen_ = false;
  showWanted_ = true;
}

void WebPlatform::Present(const Screen& screen) {
  screen_ = &screen;
  showWanted_ = true;
}

void WebPlatform::WriteConsole(std::string_view utf8) {
  text_.Write(utf8);
  if (!displayOpen_) showWanted_ = true;
}

const Screen::Page& WebPlatform::ShownPage() const {
  return displayOpen_ && screen_ != nullptr ? screen_->Visible() : text_.Page();
}

void WebPlatform::PauseTime() {
  clock_.Pause();
  speaker_.Pause();
}

void WebPlatform::ResumeTime() {
  clock_.Resume();
  speaker_.Resume();
}

void WebPlatform::TakeEvents(const PlayerEventSink& events) {
  if (endWanted_) {
    events(PlayerEvent::Of(Kind::Close));
    return;
  }
  // The bar's button is asked only after the run, which it starts again.
  if (onTextScreen_ && PageRestartWanted()) events(PlayerEvent::Of(Kind::Again));
  PageKey key;
  while (TakePageKey(key)) events(KeyEventOf(key));
}

void WebPlatform::SleepUntil(int64_t micros, int64_t realBy) {
  const int64_t real = clock_.RealAt(micros);
  clock_.SleepUntilReal(realBy != 0 ? std::min(real, realBy) : real);
}

int64_t WebPlatform::IdleMicros() const { return kIdleMicros; }

void WebPlatform::LoudnessChanged(const Loudness& loudness) {
  loudness_ = loudness;
  speaker_.SetLevel(loudness.Level());
  KeepLoudness(loudness);
}

int64_t WebPlatform::WakeForShow(int64_t micros) const {
  return showWanted_ ? std::min(micros, nextShow_) : micros;
}

void WebPlatform::ShowIfDue() {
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

void WebPlatform::ShowMark(const std::string& mark, bool) {
  if (!canvas_.SetMark(mark)) return;
  showWanted_ = true;
  TellPageMark(mark);
}

void WebPlatform::TakeScreenshot() {
  const std::string name = SavedFileName(LocalTimeNow(), 1, "png");
  canvas_.SavePicture(ShownPage(), name);
  notes_.push_back(SavedNote(SavedKind::Picture, name));
}

void WebPlatform::SaveRecording(const RecordingEncoder& recording) {
  const std::string name = SavedFileName(LocalTimeNow(), 1, "wfr");
  PageOfferDownload(recording.Bytes(), name);
  notes_.push_back(SavedNote(SavedKind::Recording, name));
}

std::optional<std::string> WebPlatform::TakeNote() {
  if (notes_.empty()) return std::nullopt;
  std::string note = std::move(notes_.front());
  notes_.erase(notes_.begin());
  return note;
}

void WebPlatform::AwaitAnswer() {
  // What was typed while the game ended is not an answer to the screen.
  PageKey key;
  while (TakePageKey(key)) {
  }
  showWanted_ = true;
  onTextScreen_ = true;
  TellPageRunning(false);
}

bool WebPlatform::ShowTextScreen(std::string_view) {
  displayOpen_ = false;
  AwaitAnswer();
  return true;
}

bool WebPlatform::HoldLastPicture() {
  // The bar's button pressed to start the replay is no answer to its end.
  PageRestartWanted();
  AwaitAnswer();
  return true;
}

void WebPlatform::TextScreenDone(bool) {
  onTextScreen_ = false;
  TellPageRunning(true);
}

}  // namespace wellenfloh

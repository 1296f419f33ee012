#include "machines/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>

#include "machines/web/web_keys.h"

namespace wellenfloh {
namespace {

// The picture is shown at most this often, the rate of a common monitor.
constexpr int64_t kRefreshMicros = 16667;
// How long a wait for a key or a click sleeps before it looks again (the
// page wakes the program sooner when it has news).
constexpr int64_t kIdleMicros = 1000000;

EM_JS(void, wf_program_running, (int running), { wfPage.programRunning(running !== 0); });
EM_JS(int, wf_restart_wanted, (), { return wfPage.takeRestart() ? 1 : 0; });

}  // namespace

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
  if (NowMicros() < nextShow_) return;
  showWanted_ = false;
  canvas_.Show(ShownPage());
  nextShow_ = NowMicros() + kRefreshMicros;
}

void WebBackend::SleepUntil(int64_t micros) {
  clock_.SleepUntil(showWanted_ ? std::min(micros, nextShow_) : micros);
}

void WebBackend::WaitUntil(int64_t micros, const KeystrokeSink& keys) {
  for (;;) {
    TakeTypedKeys(keys_, keys);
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
    TakeTypedKeys(keys_, noteTyped);
    if (typed) return;
    ShowIfDue();
    SleepUntil(NowMicros() + kIdleMicros);
  }
}

void WebBackend::PollKeystrokes(const KeystrokeSink& keys) {
  TakeTypedKeys(keys_, keys);
  ShowIfDue();
}

void WebBackend::WaitForRestart() {
  speaker_.Set(0);
  displayOpen_ = false;
  showWanted_ = true;
  wf_program_running(0);
  while (wf_restart_wanted() == 0) {
    ShowIfDue();
    SleepUntil(NowMicros() + kIdleMicros);
  }
  wf_program_running(1);
}

}  // namespace wellenfloh

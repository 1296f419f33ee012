// wellenfloh in a browser tab: the unchanged program on the page's machine.
// When it ends, the page shows the text screen and starts it again on the
// player's word, on a fresh machine.

#include <emscripten.h>

#include <string>

#include "core/run_observer.h"
#include "machines/shared/forwarding_backend.h"
#include "machines/shared/loudness.h"
#include "machines/web/web_backend.h"
#include "pc/machine.h"
#include "startup/startup.h"

using namespace wellenfloh;

namespace {

// The keystrokes the machine typed for the program, each with the time it
// was typed: what the page's tests read of the keys. Passes everything on
// to the machine underneath.
class KeyLog : public ForwardingBackend {
 public:
  static constexpr size_t kKept = 64;

  explicit KeyLog(WebBackend& machine) : ForwardingBackend(machine) {}

  void WaitUntil(int64_t micros, const KeystrokeSink& keys) override {
    ForwardingBackend::WaitUntil(micros, Noting(keys));
  }
  void WaitForKeystroke(const KeystrokeSink& keys) override {
    ForwardingBackend::WaitForKeystroke(Noting(keys));
  }
  void PollKeystrokes(const KeystrokeSink& keys) override {
    ForwardingBackend::PollKeystrokes(Noting(keys));
  }

  // [[micros, char, scan], ...], the oldest first.
  std::string Json() const {
    std::string json = "[";
    const size_t first = count_ > kKept ? count_ - kKept : 0;
    for (size_t n = first; n < count_; ++n) {
      const Typed& t = typed_[n % kKept];
      json += (n > first ? ",[" : "[") + std::to_string(t.Micros) + "," +
              std::to_string(t.Stroke.Char) + "," + std::to_string(t.Stroke.Scan) + "]";
    }
    return json + "]";
  }

 private:
  struct Typed {
    int64_t Micros;
    Keystroke Stroke;
  };

  KeystrokeSink Noting(const KeystrokeSink& keys) {
    return [this, &keys](Keystroke stroke) {
      typed_[count_ % kKept] = {Inner().NowMicros(), stroke};
      ++count_;
      keys(stroke);
    };
  }

  Typed typed_[kKept] = {};
  size_t count_ = 0;
};

// What the page's tests and benchmark read of a run: the paced loop, its
// last frame, when the recent frames ended, the machine's time and the
// keystrokes typed.
class FrameLog : public RunObserver {
 public:
  static constexpr size_t kKept = 512;

  FrameLog(Backend& clock, const KeyLog& keys) : clock_(clock), keys_(keys) {}

  void FrameEnded(const char* loop, int16_t frame) override {
    loop_ = loop;
    frame_ = frame;
    ends_[count_ % kKept] = clock_.NowMicros();
    ++count_;
  }

  std::string Json(bool running) const {
    std::string json = "{\"running\":" + std::string(running ? "true" : "false") +
                       ",\"loop\":\"" + loop_ + "\",\"frame\":" + std::to_string(frame_) +
                       ",\"frameEnds\":[";
    const size_t first = count_ > kKept ? count_ - kKept : 0;
    for (size_t n = first; n < count_; ++n) {
      json += (n > first ? "," : "") + std::to_string(ends_[n % kKept]);
    }
    return json + "],\"now\":" + std::to_string(clock_.NowMicros()) +
           ",\"keys\":" + keys_.Json() + "}";
  }

 private:
  Backend& clock_;
  const KeyLog& keys_;
  const char* loop_ = "";
  int16_t frame_ = 0;
  int64_t ends_[kKept] = {};
  size_t count_ = 0;
};

WebBackend* current = nullptr;
FrameLog* frames = nullptr;
bool running = false;

}  // namespace

// The page's side of the machine: its audio thread's requests and the read-only
// views its tests take.
extern "C" {

EMSCRIPTEN_KEEPALIVE const float* wf_fill_sound(int sampleRate, int count) {
  return current != nullptr ? current->FillSound(sampleRate, static_cast<size_t>(count)) : nullptr;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* wf_shown_page() {
  return current != nullptr ? current->ShownPage()[0].data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE const char* wf_text_screen() {
  static std::string text;
  text = current != nullptr ? current->Text().Text() : "";
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* wf_run_state() {
  static std::string state;
  state = frames != nullptr ? frames->Json(running) : "{}";
  return state.c_str();
}

}  // extern "C"

int main() {
  Loudness loudness;  // the player's, from run to run
  for (;;) {
    WebBackend backend(loudness);
    KeyLog keys(backend);
    Machine machine(keys);
    machine.Console = [&backend](std::string_view text) { backend.WriteConsole(text); };
    FrameLog log(backend, keys);
    ObserverScope observing(log);
    current = &backend;
    frames = &log;
    running = true;
    RunProgram(machine);
    running = false;
    backend.WaitForRestart();
    frames = nullptr;
    current = nullptr;
  }
}

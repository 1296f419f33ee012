// wellenfloh in a browser tab: the unchanged program on the page's machine.
// When it ends, the page shows the text screen and starts it again on the
// player's word, on a fresh machine. Every run is recorded in memory; the
// page keeps it, offers it as a download, and has a recording replayed
// instead of a run.

#include <emscripten.h>

#include <optional>
#include <string>
#include <vector>

#include "core/run_observer.h"
#include "machines/shared/forwarding_backend.h"
#include "machines/shared/loudness.h"
#include "machines/shared/stderr_line.h"
#include "machines/recording/recording_backend.h"
#include "machines/recording/replay_backend.h"
#include "machines/web/web_platform.h"
#include "pc/machine.h"
#include "programs/recorded_runs.h"

using namespace wellenfloh;

namespace {

// The keystrokes the machine typed for the program, each with the time it
// was typed: what the page's tests read of the keys. Passes everything on
// to the machine underneath.
class KeyLog : public ForwardingBackend {
 public:
  static constexpr size_t kKept = 64;

  explicit KeyLog(Backend& machine) : ForwardingBackend(machine) {}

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
    std::string json = "{\"running\":" + std::string(running ? "true" : "false") + ",\"loop\":\"" +
                       loop_ + "\",\"frame\":" + std::to_string(frame_) + ",\"frameEnds\":[";
    const size_t first = count_ > kKept ? count_ - kKept : 0;
    for (size_t n = first; n < count_; ++n) {
      json += (n > first ? "," : "") + std::to_string(ends_[n % kKept]);
    }
    return json + "],\"now\":" + std::to_string(clock_.NowMicros()) + ",\"keys\":" + keys_.Json() +
           "}";
  }

 private:
  Backend& clock_;
  const KeyLog& keys_;
  const char* loop_ = "";
  int16_t frame_ = 0;
  int64_t ends_[kKept] = {};
  size_t count_ = 0;
};

constexpr char kProgram[] = "wellenfloh";

PageMachine* current = nullptr;
FrameLog* frames = nullptr;
bool running = false;
// The recording of the run, or of the run that ended last.
const RecordingEncoder* recorded = nullptr;

// A replay the page asked for: the file's bytes and the speed, and how the
// last replay went, for the page to show.
std::vector<uint8_t> replayBytes;
bool replayWanted = false;
int replaySpeed = 1;
const ReplayBackend* replaying = nullptr;
std::string replayReport;

// What the page says of a replay that ended with code after frames frames,
// in its language.
std::string ReplayReport(int code, int64_t frames) {
  switch (code) {
    case ReplayBackend::kDepartureExitCode:
      return "Die Wiedergabe weicht bei Bild " + std::to_string(frames + 1) +
             " von der Aufnahme ab.";
    case ReplayBackend::kCutOffExitCode:
      return "Die Aufnahme endet bei Bild " + std::to_string(frames) + ", vor dem Ende des Spiels.";
    default:
      return "Die Wiedergabe ist zu Ende (" + std::to_string(frames) + " Bilder).";
  }
}

// Runs the program recorded in memory, on machine over page.
void RunRecordedOn(PageMachine& page, Backend& machine) {
  static std::optional<RecordingBackend> recorder;
  recorded = nullptr;
  recorder.emplace(machine, kGameVersion, SpriteFilesChecksum());
  recorded = &recorder->Recorded();
  page.Player.KeepRecording(recorded);
  Machine game(*recorder);
  game.Console = [&page](std::string_view text) { page.Page.WriteConsole(text); };
  RunRecorded(game, *recorder);
}

// Replays the recording the page gave, on machine over page; a file that
// is none is told to the page.
void RunReplayOn(PageMachine& page, Backend& machine) {
  Recording recording;
  std::string error;
  if (!ParseRecording(replayBytes.data(), replayBytes.size(), recording, error)) {
    replayReport = "Diese Datei kann nicht abgespielt werden: " + error + ".";
    SayOnStderr(kProgram, "cannot replay the file: " + error);
    return;
  }
  WarnIfRecordedOtherwise(recording, "the recording", kProgram);
  ReplayBackend replay(std::move(recording), machine, replaySpeed, kProgram);
  replaying = &replay;
  Machine game(replay);
  game.Console = [&page](std::string_view text) { page.Page.WriteConsole(text); };
  const int code = RunReplayed(game, replay).value_or(0);
  replayReport = ReplayReport(code, replay.Frames());
  replaying = nullptr;
}

}  // namespace

// The page's side of the machine: its audio thread's requests and the read-only
// views its tests take.
extern "C" {

EMSCRIPTEN_KEEPALIVE const float* wf_fill_sound(int sampleRate, int count) {
  return current != nullptr ? current->Page.FillSound(sampleRate, static_cast<size_t>(count))
                            : nullptr;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* wf_shown_page() {
  return current != nullptr ? current->Page.ShownPage()[0].data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE const char* wf_text_screen() {
  static std::string text;
  text = current != nullptr ? current->Page.Text().Text() : "";
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* wf_run_state() {
  static std::string state;
  state = frames != nullptr ? frames->Json(running) : "{}";
  return state.c_str();
}

// The recording of the run so far, a whole file, or of the run that ended
// last; the page keeps it in its storage.
EMSCRIPTEN_KEEPALIVE const uint8_t* wf_recording_data() {
  return recorded != nullptr ? recorded->Bytes().data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int wf_recording_size() {
  return recorded != nullptr ? static_cast<int>(recorded->Bytes().size()) : 0;
}
EMSCRIPTEN_KEEPALIVE int wf_recording_ended() { return recorded != nullptr && recorded->Ended(); }

// Room for a recording of size bytes, which the page fills and then has
// replayed at speed, ending the run that goes on.
EMSCRIPTEN_KEEPALIVE uint8_t* wf_replay_buffer(int size) {
  replayBytes.assign(static_cast<size_t>(size > 0 ? size : 0), 0);
  return replayBytes.data();
}
EMSCRIPTEN_KEEPALIVE void wf_replay_start(int speed) {
  replayWanted = true;
  replaySpeed = speed;
  replayReport.clear();
  if (current != nullptr) current->Page.EndRun();
}

// {"replaying":..,"speed":..,"frames":..,"report":".."}: the replay going
// on, or how the last one went.
EMSCRIPTEN_KEEPALIVE const char* wf_replay_state() {
  static std::string state;
  std::string report;
  for (const char c : replayReport)
    report += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
  state = "{\"replaying\":" + std::string(replaying != nullptr ? "true" : "false") +
          ",\"speed\":" + std::to_string(replaying != nullptr ? replaying->Speed() : 0) +
          ",\"frames\":" + std::to_string(replaying != nullptr ? replaying->Frames() : 0) +
          ",\"report\":\"" + report + "\"}";
  return state.c_str();
}

}  // extern "C"

int main() {
  Loudness loudness = SavedLoudness();  // the player's, from run to run and visit to visit
  for (;;) {
    PageMachine page(loudness);
    KeyLog keys(page.Player);
    FrameLog log(page.Player, keys);
    ObserverScope observing(log);
    current = &page;
    frames = &log;
    running = true;
    const bool replay = replayWanted;
    replayWanted = false;
    if (replay) {
      RunReplayOn(page, keys);
    } else {
      RunRecordedOn(page, keys);
    }
    running = false;
    // A replay asked for during the run starts at once.
    if (!replayWanted) page.Player.AfterRun("", WebPlatform::kAfterRun);
    frames = nullptr;
    current = nullptr;
  }
}

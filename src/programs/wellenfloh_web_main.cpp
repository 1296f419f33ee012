// wellenfloh in a browser tab: the unchanged program on the page's machine.
// When it ends, the page shows the text screen and starts it again on the
// player's word, on a fresh machine. Every run is recorded in memory; the
// page keeps it, offers it as a download, and has a recording replayed
// instead of a run.

#include <optional>
#include <string>
#include <vector>

#include "core/run_observer.h"
#include "machines/shared/forwarding_backend.h"
#include "machines/shared/loudness.h"
#include "machines/shared/stderr_line.h"
#include "machines/recording/recording_backend.h"
#include "machines/recording/replay_backend.h"
#include "machines/web/web_doorway.h"
#include "machines/web/web_platform.h"
#include "pc/machine.h"
#include "programs/proven_run.h"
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

// text as a JSON string.
std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (const char c : text)
    json += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
  return json + "\"";
}

// The program's runs on the page's machine, one after another: each
// recorded in memory, or a replay the page asked for in its place. Answers
// what the page asks of the run going on.
class PageRuns : public PageProgram {
 public:
  // Runs the program again and again, on a fresh machine each time.
  [[noreturn]] void RunForever();

  void StartSound(int sampleRate) override {
    if (current_ != nullptr) current_->Page.StartSound(sampleRate);
  }
  const Screen::Page* ShownPage() const override {
    return current_ != nullptr ? &current_->Page.ShownPage() : nullptr;
  }
  std::string TextScreen() const override {
    return current_ != nullptr ? current_->Page.Text().Text() : "";
  }
  std::string RunState() const override {
    return frames_ != nullptr ? frames_->Json(running_) : "{}";
  }
  const RecordingEncoder* Recorded() const override { return recorded_; }
  void Replay(std::vector<uint8_t> bytes, int speed) override;
  std::string ReplayState() const override;
  std::string LastProof() const override { return lastProof_; }

 private:
  void RunRecordedOn(PageMachine& page, Backend& machine);
  // Whether the replay had its time after it.
  bool RunReplayOn(PageMachine& page, Backend& machine);
  void ProveLastGame();

  PageMachine* current_ = nullptr;
  FrameLog* frames_ = nullptr;
  bool running_ = false;
  std::optional<RecordingBackend> recorder_;
  // The recording of the run, or of the run that ended last.
  const RecordingEncoder* recorded_ = nullptr;
  // A replay the page asked for: the file's bytes and the speed, and how
  // the last replay went, for the page to show.
  std::vector<uint8_t> replayBytes_;
  bool replayWanted_ = false;
  int replaySpeed_ = 1;
  const ReplayBackend* replaying_ = nullptr;
  std::string replayReport_;
  std::string lastProof_ = "null";
};

void PageRuns::Replay(std::vector<uint8_t> bytes, int speed) {
  replayBytes_ = std::move(bytes);
  replayWanted_ = true;
  replaySpeed_ = speed;
  replayReport_.clear();
  if (current_ != nullptr) current_->Page.EndRun();
}

std::string PageRuns::ReplayState() const {
  return "{\"replaying\":" + std::string(replaying_ != nullptr ? "true" : "false") +
         ",\"speed\":" + std::to_string(replaying_ != nullptr ? replaying_->Speed() : 0) +
         ",\"frames\":" + std::to_string(replaying_ != nullptr ? replaying_->Frames() : 0) +
         ",\"report\":" + JsonString(replayReport_) + "}";
}

// Runs the program recorded in memory, on machine over page.
void PageRuns::RunRecordedOn(PageMachine& page, Backend& machine) {
  recorded_ = nullptr;
  recorder_.emplace(machine, kGameVersion, SpriteFilesChecksum());
  recorded_ = &recorder_->Recorded();
  page.Player.KeepRecording(recorded_);
  Machine game(*recorder_);
  game.Console = [&page](std::string_view text) { page.Page.WriteConsole(text); };
  RunRecorded(game, *recorder_);
}

// Replays the recording the page gave, on machine over page; a file that
// is none is told to the page.
bool PageRuns::RunReplayOn(PageMachine& page, Backend& machine) {
  Recording recording;
  std::string error;
  RecordingTrouble trouble = RecordingTrouble::None;
  if (!ParseRecording(replayBytes_.data(), replayBytes_.size(), recording, error, trouble)) {
    replayReport_ = RefusalOf(trouble);
    SayOnStderr(kProgram, "cannot replay the file: " + error);
    return false;
  }
  WarnIfRecordedOtherwise(recording, "the recording", kProgram);
  ReplayBackend replay(std::move(recording), machine, replaySpeed_, kProgram);
  replaying_ = &replay;
  Machine game(replay);
  game.Console = [&page](std::string_view text) { page.Page.WriteConsole(text); };
  const int code = RunReplayed(game, replay).value_or(0);
  replayReport_ = ReplayReport(replay, code);
  replaying_ = nullptr;
  // A replay the viewer ended, or one that gave way to another, is not held.
  if (replay.EndedByViewer() || replayWanted_) return false;
  running_ = false;
  page.Player.AfterReplay(replayReport_, WebPlatform::kAfterRun);
  return true;
}

void PageRuns::ProveLastGame() {
  std::string error;
  const std::optional<ProvenRun> proof = ProveRecording(recorded_->Bytes(), kProgram, error);
  lastProof_ = proof ? ProvenRunJson(*proof) : "null";
}

void PageRuns::RunForever() {
  Loudness loudness = SavedLoudness();  // the player's, from run to run and visit to visit
  for (;;) {
    PageMachine page(loudness);
    KeyLog keys(page.Player);
    FrameLog log(page.Player, keys);
    std::optional<ObserverScope> observing;
    observing.emplace(log);
    current_ = &page;
    frames_ = &log;
    running_ = true;
    const bool replay = replayWanted_;
    replayWanted_ = false;
    bool answered = false;
    if (replay) {
      answered = RunReplayOn(page, keys);
    } else {
      RunRecordedOn(page, keys);
    }
    running_ = false;
    // A run left for a replay is no finished game: the page keeps the last
    // one that is.
    if (replayWanted_) recorded_ = nullptr;
    // A finished game is proven by replaying its own recording, here and
    // now between runs, so that the page lists the score the replay gives.
    if (!replay && !replayWanted_ && recorded_ != nullptr) {
      observing.reset();  // the proof's frames are none of the run's
      ProveLastGame();
    }
    // A replay asked for during the run starts at once.
    if (!replayWanted_ && !answered) page.Player.AfterRun("", WebPlatform::kAfterRun);
    frames_ = nullptr;
    current_ = nullptr;
  }
}

}  // namespace

int main() {
  static PageRuns runs;
  AnswerPageWith(runs);
  runs.RunForever();
}

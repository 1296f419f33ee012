/*
 * Replays a recording on a headless machine and sums up where the game stood when it ended. An
 * observer copies the play record at the end of each level frame. The exit code then decides
 * whether that copy or the live GameState is reported, and which word names the ending.
 * ProveRecording goes the whole way from the file's bytes, while ProofOf serves a caller that has
 * run the replay itself.
 */
#include "programs/proven_run.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "core/game_state.h"
#include "machines/headless/headless_backend.h"
#include "machines/recording/replay_backend.h"
#include "machines/recording/sha256.h"
#include "pc/machine.h"
#include "play/boss_encounter.h"
#include "programs/recorded_runs.h"

namespace wellenfloh {

namespace {

// The level the last of the two stands for once both are done.
constexpr int16_t kLastLevel = 2;

}  // namespace

ProvenRunWatch::Play ProvenRunWatch::PlayNow() {
  return {GameState.Score, GameState.Lives, GameState.Part, GameState.BossHits};
}

// Both flags stay set once seen. Until a level frame ends, play_ keeps its zeros, so a run that
// never left the menu reports level 0.
void ProvenRunWatch::FrameEnded(const char* loop, int16_t) {
  menuSeen_ = menuSeen_ || std::strcmp(loop, "menu") == 0;
  levelSeen_ = levelSeen_ || std::strcmp(loop, "level") == 0;
  if (levelSeen_) play_ = PlayNow();
}

ProvenRun ProvenRunWatch::Result(int code, bool machineEnded) const {
  const bool proven =
      code != ReplayBackend::kDepartureExitCode && code != ReplayBackend::kCutOffExitCode;
  // A run that ended as recorded is proven to its end, past its last frame
  // (the second level's end counts after its pause); one that did not, up
  // to its last frame that replayed as recorded.
  const Play play = proven && levelSeen_ ? PlayNow() : play_;
  ProvenRun run;
  run.Score = play.Score;
  run.Lives = play.Lives;
  // Part goes past kLastLevel when both levels are done: 3 is reported as level 2, while the test
  // for both_levels below still sees the 3.
  run.Level = play.Part > kLastLevel ? kLastLevel : play.Part;
  run.DragonBeaten = play.BossHits >= kHitsToWin;
  // The first match wins, so the codes of the replay and the stage come before anything read from
  // the play record. Lives are tested before Part: a run with no lives left is game_over even if
  // Part is 3.
  if (code == ReplayBackend::kDepartureExitCode) {
    run.Ended = "departed";
  } else if (code == ReplayBackend::kCutOffExitCode) {
    run.Ended = "cut_short";
  } else if (code == HeadlessBackend::kStoppedExitCode) {
    run.Ended = "stopped";
  } else if (machineEnded) {
    run.Ended = "closed";
  } else if (levelSeen_ && play.Lives <= 0) {
    run.Ended = "game_over";
  } else if (play.Part > kLastLevel) {
    run.Ended = "both_levels";
  } else if (code == 0 && menuSeen_ && !levelSeen_) {
    run.Ended = "ende";
  } else {
    run.Ended = "failed";
  }
  return run;
}

ProvenRun ProofOf(const ProvenRunWatch& watch, int code, const ReplayBackend& replay,
                  int64_t gameMicros, const std::vector<uint8_t>& file) {
  ProvenRun run = watch.Result(code, replay.MachineEnded());
  run.Frames = replay.Frames();
  // Whole milliseconds, rounded down: 16683 microseconds count as 16.
  run.GameMs = gameMicros / 1000;
  run.Checksum = Sha256Hex(file.data(), file.size());
  return run;
}

std::optional<ProvenRun> ProveRecording(const std::vector<uint8_t>& file, const char* program,
                                        std::string& error) {
  Recording recording;
  if (!ParseRecording(file.data(), file.size(), recording, error)) return std::nullopt;
  HeadlessBackend stage(HeadlessBackend::Options{});
  ReplayBackend replay(std::move(recording), stage, 1, program);
  Machine machine(replay);
  machine.Console = [](std::string_view) {};
  ProvenRunWatch watch;
  const ObserverScope proving(watch);
  const std::optional<int> code = RunReplayed(machine, replay);
  if (!code) {
    error = "its replay could not be watched";
    return std::nullopt;
  }
  return ProofOf(watch, *code, replay, stage.NowMicros(), file);
}

std::string ProvenRunJson(const ProvenRun& run) {
  char line[320];
  // The two strings go in unescaped, which holds for the fixed words Result sets and for hex
  // digits.
  std::snprintf(line, sizeof line,
                "{\"score\":%d,\"lives\":%d,\"level\":%d,\"dragon_beaten\":%s,\"frames\":%lld,"
                "\"game_ms\":%lld,\"ended\":\"%s\",\"checksum\":\"%s\"}",
                run.Score, run.Lives, run.Level, run.DragonBeaten ? "true" : "false",
                static_cast<long long>(run.Frames), static_cast<long long>(run.GameMs),
                run.Ended.c_str(), run.Checksum.c_str());
  return line;
}

}  // namespace wellenfloh

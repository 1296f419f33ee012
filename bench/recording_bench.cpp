// What the recording that every run keeps costs: an hour recorded, replayed
// and replayed into a WAV file, its memory after an hour, and saving it as a
// file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "machines/desktop/recording_disk.h"
#include "machines/headless/headless_backend.h"
#include "machines/recording/recording_backend.h"
#include "machines/recording/replay_backend.h"
#include "pc/machine.h"
#include "programs/recorded_runs.h"
#include "programs/recording_files.h"
#include "programs/wav_file.h"

namespace wellenfloh {
namespace {

// An hour of the game as a player who never presses a key has it: the title
// and its menu, recorded in memory. Run in the folder of the sprite files.
struct RecordedHour {
  RecordedHour()
      : stage(Options()), recorder(stage, kGameVersion, SpriteFilesChecksum()), machine(recorder) {
    machine.Console = [](std::string_view) {};
    RunRecorded(machine, recorder);
  }
  static HeadlessBackend::Options Options() {
    HeadlessBackend::Options options;
    options.UntilMs = 3600 * 1000;
    return options;
  }
  HeadlessBackend stage;
  RecordingBackend recorder;
  Machine machine;
};

RecordedHour& Hour() {
  static RecordedHour hour = [] {
    std::filesystem::current_path(WELLENFLOH_GAME_DIR);
    return RecordedHour();
  }();
  return hour;
}

// What wellenfloh-sim --until 3600000 --record does but for the file.
void BM_RecordAnHour(benchmark::State& state) {
  Hour();
  for (auto _ : state) {
    RecordedHour hour;
    benchmark::DoNotOptimize(hour.recorder.Recorded().Bytes().data());
  }
}
BENCHMARK(BM_RecordAnHour)->Unit(benchmark::kMillisecond)->Iterations(1);

// The hour replayed on the headless machine, every frame's page checked, as
// wellenfloh-sim --replay does; with wav, its sound written as --wav does.
void ReplayTheHour(benchmark::State& state, bool wav) {
  const std::vector<uint8_t>& bytes = Hour().recorder.Recorded().Bytes();
  const int64_t frames = Hour().recorder.Recorded().Frames();
  const std::string wavPath = std::string(WELLENFLOH_GAME_DIR) + "/bench-hour.wav";
  for (auto _ : state) {
    Recording recording;
    std::string error;
    if (!ParseRecording(bytes.data(), bytes.size(), recording, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    HeadlessBackend stage{HeadlessBackend::Options()};
    ReplayBackend replay(std::move(recording), stage, 1, "wellenfloh-bench");
    Machine machine(replay);
    machine.Console = [](std::string_view) {};
    RunReplayed(machine, replay);
    if (replay.Frames() != frames) state.SkipWithError("the replay departed");
    if (wav && !WriteSpeakerWav(wavPath, stage.SpeakerLog(), stage.NowMicros(), error)) {
      state.SkipWithError(error.c_str());
    }
  }
  std::filesystem::remove(wavPath);
}

void BM_ReplayAnHour(benchmark::State& state) { ReplayTheHour(state, false); }
BENCHMARK(BM_ReplayAnHour)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReplayAnHourIntoAWav(benchmark::State& state) { ReplayTheHour(state, true); }
BENCHMARK(BM_ReplayAnHourIntoAWav)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RecordingOfAnHour(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Hour().recorder.Recorded().Bytes();
  for (auto _ : state) benchmark::DoNotOptimize(bytes.data());
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["allocated"] = static_cast<double>(bytes.capacity());
  state.counters["frames"] = static_cast<double>(Hour().recorder.Recorded().Frames());
}
BENCHMARK(BM_RecordingOfAnHour)->Iterations(1);

// The save key's share of the frame it is pressed in: the window hands a
// copy of the recording to the work beside the game.
void BM_CopyAnHourOfRecording(benchmark::State& state) {
  const RecordingEncoder& recording = Hour().recorder.Recorded();
  for (auto _ : state) {
    RecordingEncoder copy = recording;
    benchmark::DoNotOptimize(copy.Bytes().data());
  }
}
BENCHMARK(BM_CopyAnHourOfRecording)->Unit(benchmark::kMicrosecond);

// The save key's work beside the game, into a folder on the disk the build
// is on.
void BM_SaveAnHourOfRecording(benchmark::State& state) {
  const RecordingEncoder& recording = Hour().recorder.Recorded();
  const std::filesystem::path folder = std::filesystem::path(WELLENFLOH_GAME_DIR) / "bench-saves";
  std::filesystem::create_directories(folder);
  const std::time_t now = std::time(nullptr);
  std::tm when{};
  localtime_r(&now, &when);
  for (auto _ : state) {
    std::string error;
    const std::optional<std::string> path = SaveRecording(folder, when, recording, error);
    if (!path) state.SkipWithError(error.c_str());
    state.PauseTiming();
    if (path) std::filesystem::remove(*path);
    state.ResumeTiming();
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveAnHourOfRecording)->Unit(benchmark::kMillisecond)->Iterations(20);

// The sim's --record: an hour of the title in virtual time, written to a
// file on the disk the build is on as it goes.
void BM_RecordAnHourToAFile(benchmark::State& state) {
  Hour();  // in the folder of the sprite files
  const std::filesystem::path path = std::filesystem::path(WELLENFLOH_GAME_DIR) / "bench-hour.wfr";
  for (auto _ : state) {
    HeadlessBackend stage(RecordedHour::Options());
    RecordingBackend recorder(stage, kGameVersion, SpriteFilesChecksum());
    RecordingToFile file(recorder, "bench");
    if (!file.Open(path)) state.SkipWithError("cannot record");
    Machine machine(recorder);
    machine.Console = [](std::string_view) {};
    RunRecorded(machine, recorder);
    if (!file.Finish()) state.SkipWithError("cannot write the recording");
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_RecordAnHourToAFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace wellenfloh

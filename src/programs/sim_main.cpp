// wellenfloh-sim: the unchanged program on the headless machine. Its sprite
// files are found as the game finds them.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "machines/headless/headless_backend.h"
#include "machines/desktop/png_file.h"
#include "pc/machine.h"
#include "programs/data_directory.h"
#include "machines/recording/sha256.h"
#include "programs/frame_trace.h"
#include "programs/proven_run.h"
#include "programs/recorded_runs.h"
#include "programs/recording_files.h"
#include "programs/standard_output.h"
#include "programs/sim_options.h"
#include "programs/wav_file.h"

using namespace wellenfloh;

namespace {

constexpr char kProgram[] = "wellenfloh-sim";

void WriteShot(const std::string& path, const Machine& machine) {
  if (!WritePng(path, machine.Display.Visible())) {
    std::fprintf(stderr, "wellenfloh-sim: cannot write %s\n", path.c_str());
  }
}

bool WriteSoundLog(const std::string& path, const HeadlessBackend& backend) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  for (const auto& change : backend.SpeakerLog()) {
    std::fprintf(file, "%lld.%03lld %u\n", static_cast<long long>(change.Micros / 1000),
                 static_cast<long long>(change.Micros % 1000), unsigned{change.Hz});
  }
  return std::fclose(file) == 0;
}

// What the replay proved of the run, as --verify prints it.
void PrintProvenRun(const ProvenRunWatch& watch, int code, const ReplayBackend& replay,
                    HeadlessBackend& stage, const std::vector<uint8_t>& file) {
  ProvenRun run = watch.Result(code, replay.MachineEnded());
  run.Frames = replay.Frames();
  run.GameMs = stage.NowMicros() / 1000;
  run.Checksum = Sha256Hex(file.data(), file.size());
  std::printf("%s\n", ProvenRunJson(run).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  SurviveBrokenPipes();
  SimOptions options;
  std::string error;
  if (!ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return 2;
  }
  if (options.Help) {
    std::fputs(SimHelp().c_str(), stdout);
    return StandardOutputWritten() ? 0 : kOutputLostExitCode;
  }
  if (options.Version) {
    std::printf("%s %s\n", kProgram, kGameVersion);
    return StandardOutputWritten() ? 0 : kOutputLostExitCode;
  }

  UseInstalledDataDirectory();
  std::optional<Recording> recording;
  std::vector<uint8_t> recordingFile;
  if (!options.Replay.empty() &&
      !(recording = LoadRecording(options.Replay, kProgram, &recordingFile))) {
    return 2;
  }
  HeadlessBackend backend(options.Machine);
  const uint32_t heapBytes = options.HeapBytes.value_or(Machine::kDefaultHeapBytes);
  // The machine the program runs on: the headless one, or a replay or a
  // recording over it.
  std::optional<ReplayBackend> replay;
  std::optional<RecordingBackend> recorder;
  std::optional<RecordingToFile> file;
  Backend* platform = &backend;
  if (recording) {
    platform = &replay.emplace(std::move(*recording), backend, 1, kProgram);
  } else if (!options.Record.empty()) {
    platform = &recorder.emplace(backend, kGameVersion, SpriteFilesChecksum());
    if (!file.emplace(*recorder, kProgram).Open(options.Record)) return 2;
  }
  Machine machine(*platform, heapBytes);
  ProvenRunWatch proving;
  std::optional<ObserverScope> provingScope;
  if (options.Verify) {
    // A proof's stdout is its result alone.
    machine.Console = [](std::string_view) {};
    provingScope.emplace(proving);
  }
  for (const auto& shot : options.Shots) {
    backend.At(shot.Ms, [&machine, file = shot.File] { WriteShot(file, machine); });
  }
  const RunWatch watch{backend, options.Trace, kProgram};
  const std::optional<int> code = replay     ? RunReplayed(machine, *replay, Traced(watch))
                                  : recorder ? RunRecorded(machine, *recorder, Traced(watch))
                                             : RunTraced(machine, backend, options.Trace, kProgram);
  if (!code || (file && !file->Finish())) return 2;
  if (options.Verify) PrintProvenRun(proving, *code, *replay, backend, recordingFile);

  if (!options.FinalShot.empty()) WriteShot(options.FinalShot, machine);
  if (!options.SoundLog.empty() && !WriteSoundLog(options.SoundLog, backend)) {
    std::fprintf(stderr, "wellenfloh-sim: cannot write %s\n", options.SoundLog.c_str());
  }
  if (!options.Wav.empty() &&
      !WriteSpeakerWav(options.Wav, backend.SpeakerLog(), backend.NowMicros(), error)) {
    std::fprintf(stderr, "wellenfloh-sim: cannot write %s: %s\n", options.Wav.c_str(),
                 error.c_str());
  }
  if (!StandardOutputWritten()) {
    std::fprintf(stderr, "wellenfloh-sim: the console text could not be written to stdout\n");
    return kOutputLostExitCode;
  }
  return *code;
}

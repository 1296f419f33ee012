// wellenfloh-sim: the unchanged program on the headless machine. Its sprite
// files are found as the game finds them.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "machines/headless/headless_backend.h"
#include "machines/desktop/png_file.h"
#include "machines/desktop/safe_file.h"
#include "machines/shared/stderr_line.h"
#include "pc/machine.h"
#include "programs/data_directory.h"
#include "programs/frame_trace.h"
#include "programs/proven_run.h"
#include "programs/recorded_runs.h"
#include "programs/recording_link.h"
#include "programs/recording_files.h"
#include "programs/standard_output.h"
#include "programs/sim_options.h"
#include "programs/wav_file.h"

using namespace wellenfloh;

namespace {

constexpr char kProgram[] = "wellenfloh-sim";

bool WriteShot(const std::string& path, const Machine& machine) {
  if (WritePng(path, machine.Display.Visible())) return true;
  SayOnStderr(kProgram, "cannot write " + path);
  return false;
}

bool WriteSoundLog(const std::string& path, const HeadlessBackend& backend) {
  std::FILE* file = OpenOutputFile(path);
  if (file == nullptr) return false;
  for (const auto& change : backend.SpeakerLog()) {
    // Milliseconds with the microseconds as three padded digits: 1234567 becomes 1234.567, and
    // 5007 becomes 5.007.
    std::fprintf(file, "%lld.%03lld %u\n", static_cast<long long>(change.Micros / 1000),
                 static_cast<long long>(change.Micros % 1000), unsigned{change.Hz});
  }
  // Buffered text may reach the disk only on closing, so a full disk can show up here first.
  return std::fclose(file) == 0;
}

// --link: the page's address that plays the recording, on stdout.
int PrintLink(const SimOptions& options) {
  Recording recording;
  std::vector<uint8_t> bytes;
  std::string link, error;
  // Reading parses the recording, which refuses a file that is none, but the link carries the
  // file's own bytes.
  if (!ReadRecording(options.LinkFile, recording, error, &bytes) ||
      !MakeRecordingLink(options.LinkBase, bytes, link, error)) {
    SayOnStderr(kProgram, "no link to " + options.LinkFile + ": " + error);
    return 2;
  }
  std::printf("%s\n", link.c_str());
  return StandardOutputWritten() ? 0 : kOutputLostExitCode;
}

// The times asked for that the run never reached: a line each on stderr,
// so that a missing picture is not taken for a run that went on.
void SayWhatWasNotReached(const SimOptions& options, const std::vector<bool>& shotsTaken,
                          int64_t endMicros) {
  const std::string ended = "the run ended at " + std::to_string(endMicros / 1000) + " ms, before ";
  for (size_t i = 0; i < options.Shots.size(); ++i) {
    if (!shotsTaken[i]) {
      SayOnStderr(kProgram, ended + "--shot " + std::to_string(options.Shots[i].Ms) + " (" +
                                options.Shots[i].File + " is not written)");
    }
  }
  // The limit is in milliseconds and the end in microseconds: --until 5000 counts as missed if the
  // run ended at 3000000, since that is below 5000000.
  if (options.Machine.UntilMs && endMicros < *options.Machine.UntilMs * 1000) {
    SayOnStderr(kProgram, ended + "--until " + std::to_string(*options.Machine.UntilMs));
  }
}

}  // namespace

// Settles everything that can be refused before the program runs, then builds the machine, runs it
// and writes the outputs asked for at the end. Exit code 2 stands for a refusal or a recording
// that failed; a lost output replaces the program's own code.
int main(int argc, char** argv) {
  SurviveBrokenPipes();
  SimOptions options;
  std::string error;
  if (!ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    SayOnStderr(kProgram, error);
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

  if (!options.LinkBase.empty()) return PrintLink(options);

  // This comes before a recording is loaded or a recorder made, because both take the checksum of
  // the sprite files.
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
  // These wrappers refer to backend, and file refers to recorder. Locals are destroyed in reverse
  // order, so each goes before what it refers to; keep the declarations in this order.
  std::optional<RecordingBackend> recorder;
  std::optional<RecordingToFile> file;
  Backend* platform = &backend;
  if (recording) {
    // emplace returns the new object, whose address becomes the platform. The recording is moved
    // out here, so its fields must not be read afterwards.
    platform = &replay.emplace(std::move(*recording), backend, 1, kProgram);
  } else if (!options.Record.empty()) {
    platform = &recorder.emplace(backend, kGameVersion, SpriteFilesChecksum());
    // Opened before the machine is made, so that a file that cannot be created ends the sim before
    // anything runs.
    if (!file.emplace(*recorder, kProgram).Open(options.Record)) return 2;
  }
  Machine machine(*platform, heapBytes);
  ProvenRunWatch proving;
  std::optional<ObserverScope> provingScope;
  if (options.Verify) {
    // A proof's stdout is its result alone.
    machine.Console = [](std::string_view) {};
    // The scope opens before RunReplayed opens the one for its page checks, which puts this
    // observer outside them. It stays open until main returns.
    provingScope.emplace(proving);
  }
  // Whether every file asked for was written whole.
  bool outputsWritten = true;
  // Sized once for all shots, since the callbacks below write to it by index during the run.
  std::vector<bool> shotsTaken(options.Shots.size());
  for (size_t i = 0; i < options.Shots.size(); ++i) {
    // i is captured by value because the loop has moved on by the time the callback runs. The rest
    // is captured by reference and lives in main until after the run.
    backend.At(options.Shots[i].Ms, [&, i] {
      shotsTaken[i] = true;
      outputsWritten &= WriteShot(options.Shots[i].File, machine);
    });
  }
  bool traceLost = false;
  const RunWatch watch{backend, options.Trace, kProgram, &traceLost};
  // A replay and a recorder are never both present, so one branch fits. With neither, the program
  // runs on the headless machine directly.
  const std::optional<int> code =
      replay     ? RunReplayed(machine, *replay, Traced(watch))
      : recorder ? RunRecorded(machine, *recorder, Traced(watch))
                 : RunTraced(machine, backend, options.Trace, kProgram, &traceLost);
  // No code means the run could not be watched. Finish is asked only after a run, and its failure
  // outranks the program's exit code.
  if (!code || (file && !file->Finish())) return 2;
  SayWhatWasNotReached(options, shotsTaken, backend.NowMicros());
  // A lost trace does not stop the run or the outputs that follow; it only changes the exit code
  // at the end.
  outputsWritten &= !traceLost;
  if (options.Verify) {
    // replay is present here: --verify fills options.Replay and refuses an empty name, and a
    // recording that fails to load has already ended main.
    std::printf("%s\n",
                ProvenRunJson(ProofOf(proving, *code, *replay, backend.NowMicros(), recordingFile))
                    .c_str());
  }

  // With &= the shot is written even if an earlier output failed, so one lost file does not cost
  // the others.
  if (!options.FinalShot.empty()) outputsWritten &= WriteShot(options.FinalShot, machine);
  if (!options.SoundLog.empty() && !WriteSoundLog(options.SoundLog, backend)) {
    SayOnStderr(kProgram,
                "cannot write " + options.SoundLog + " (" + OutputTroubleWords(errno) + ")");
    outputsWritten = false;
  }
  if (!options.Wav.empty() &&
      !WriteSpeakerWav(options.Wav, backend.SpeakerLog(), backend.NowMicros(), error)) {
    SayOnStderr(kProgram, "cannot write " + options.Wav + ": " + error);
    outputsWritten = false;
  }
  // Checked after the last print, so that it covers the console text of the run and the proof's
  // line too.
  if (!StandardOutputWritten()) {
    SayOnStderr(kProgram, "the console text could not be written to stdout");
    return kOutputLostExitCode;
  }
  return outputsWritten ? *code : kOutputLostExitCode;
}

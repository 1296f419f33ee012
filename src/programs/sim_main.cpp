// wellenfloh-sim: the unchanged program on the headless machine. Its sprite
// files are found as the game finds them.

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "machines/headless/headless_backend.h"
#include "machines/desktop/png_file.h"
#include "pc/machine.h"
#include "machines/shared/speaker_synth.h"
#include "programs/data_directory.h"
#include "programs/frame_trace.h"
#include "programs/recorded_runs.h"
#include "programs/sim_options.h"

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

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

bool WriteWav(const std::string& path, HeadlessBackend& backend) {
  constexpr int kRate = SpeakerSynth::kDefaultRate;
  const std::vector<int16_t> samples =
      RenderSpeakerLog(backend.SpeakerLog(), backend.NowMicros(), kRate);
  const auto dataBytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
  std::string header = "RIFF";
  PutLittleEndian(header, 36 + dataBytes, 4);
  header += "WAVEfmt ";
  PutLittleEndian(header, 16, 4);         // size of the format chunk
  PutLittleEndian(header, 1, 2);          // PCM
  PutLittleEndian(header, 1, 2);          // mono
  PutLittleEndian(header, kRate, 4);
  PutLittleEndian(header, kRate * 2, 4);  // bytes a second
  PutLittleEndian(header, 2, 2);          // bytes a sample
  PutLittleEndian(header, 16, 2);         // bits a sample
  header += "data";
  PutLittleEndian(header, dataBytes, 4);
  std::string data;
  data.reserve(dataBytes);
  for (int16_t s : samples) PutLittleEndian(data, static_cast<uint16_t>(s), 2);
  std::ofstream out(path, std::ios::binary);
  out << header << data;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions options;
  std::string error;
  if (!ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return 2;
  }
  if (options.Help) {
    std::fputs(SimHelp().c_str(), stdout);
    return 0;
  }
  if (options.Version) {
    std::printf("%s %s\n", kProgram, kGameVersion);
    return 0;
  }

  UseInstalledDataDirectory();
  std::optional<Recording> recording;
  if (!options.Replay.empty() && !(recording = LoadRecording(options.Replay, kProgram))) return 2;
  HeadlessBackend backend(options.Machine);
  const uint32_t heapBytes = options.HeapBytes.value_or(Machine::kDefaultHeapBytes);
  // The machine the program runs on: the headless one, or a replay or a
  // recording over it.
  std::optional<ReplayBackend> replay;
  std::optional<RecordingBackend> recorder;
  Backend* platform = &backend;
  if (recording) {
    platform = &replay.emplace(std::move(*recording), backend, 1, kProgram);
  } else if (!options.Record.empty()) {
    platform = &recorder.emplace(backend, kProgram);
    if (!recorder->Start(options.Record, kGameVersion, SpriteFilesChecksum())) return 2;
  }
  Machine machine(*platform, heapBytes);
  for (const auto& shot : options.Shots) {
    backend.At(shot.Ms, [&machine, file = shot.File] { WriteShot(file, machine); });
  }
  const RunWatch watch{backend, options.Trace, kProgram};
  const std::optional<int> code = replay     ? RunReplayed(machine, *replay, watch)
                                  : recorder ? RunRecorded(machine, *recorder, watch)
                                             : RunTraced(machine, backend, options.Trace, kProgram);
  if (!code) return 2;

  if (!options.FinalShot.empty()) WriteShot(options.FinalShot, machine);
  if (!options.SoundLog.empty() && !WriteSoundLog(options.SoundLog, backend)) {
    std::fprintf(stderr, "wellenfloh-sim: cannot write %s\n", options.SoundLog.c_str());
  }
  if (!options.Wav.empty() && !WriteWav(options.Wav, backend)) {
    std::fprintf(stderr, "wellenfloh-sim: cannot write %s\n", options.Wav.c_str());
  }
  return *code;
}

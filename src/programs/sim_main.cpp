// wellenfloh-sim: the unchanged program on the headless machine.

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "machines/headless/headless_backend.h"
#include "pc/machine.h"
#include "pc/speaker_synth.h"
#include "programs/frame_trace.h"
#include "machines/png_file.h"
#include "programs/sim_options.h"

using namespace wellenfloh;

namespace {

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
    std::fprintf(stderr, "wellenfloh-sim: %s\n", error.c_str());
    return 2;
  }
  if (options.Help) {
    std::fputs(kSimHelp, stdout);
    return 0;
  }

  HeadlessBackend backend(options.Machine);
  Machine machine(backend, options.HeapBytes.value_or(Machine::kDefaultHeapBytes));
  for (const auto& shot : options.Shots) {
    backend.At(shot.Ms, [&machine, file = shot.File] { WriteShot(file, machine); });
  }
  const std::optional<int> code = RunTraced(machine, options.Trace, "wellenfloh-sim");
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

#include "programs/wav_file.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machines/desktop/file_system.h"
#include "machines/desktop/safe_file.h"

#include "machines/shared/speaker_synth.h"

namespace wellenfloh {
namespace {

constexpr uint32_t kBytesPerSample = 2;
// What a RIFF file's 32-bit sizes cannot say: RF64 puts it there and the
// real size in its ds64 chunk.
constexpr uint32_t kSizeInDs64 = 0xFFFFFFFF;
// RIFF and WAVE take 12 bytes, the format chunk 24, the data chunk's own header 8.
constexpr uint64_t kPlainHeaderBytes = 44;

// Appends the lowest bytes of value, least significant first: 44 in 4 bytes becomes 2C 00 00 00.
void PutLittle(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

void PutFormatChunk(std::string& out, int sampleRate) {
  out += "fmt ";
  PutLittle(out, 16, 4);  // size of the chunk
  PutLittle(out, 1, 2);   // PCM
  PutLittle(out, 1, 2);   // mono
  PutLittle(out, static_cast<uint32_t>(sampleRate), 4);
  PutLittle(out, static_cast<uint32_t>(sampleRate) * kBytesPerSample, 4);  // bytes a second
  PutLittle(out, kBytesPerSample, 2);
  PutLittle(out, 16, 2);  // bits a sample
}

}  // namespace

std::string WavHeader(uint64_t sampleCount, int sampleRate) {
  const uint64_t dataBytes = sampleCount * kBytesPerSample;
  std::string header;
  // The RIFF size leaves out the file's first 8 bytes. At 2 bytes a sample, 2147483629 samples are
  // the most that fit: 36 + 4294967258 = 4294967294.
  if (kPlainHeaderBytes - 8 + dataBytes <= 0xFFFFFFFF) {
    header = "RIFF";
    PutLittle(header, kPlainHeaderBytes - 8 + dataBytes, 4);
    header += "WAVE";
    PutFormatChunk(header, sampleRate);
    header += "data";
    PutLittle(header, dataBytes, 4);
    return header;
  }
  constexpr uint64_t kRf64HeaderBytes = 12 + 36 + 24 + 8;
  header = "RF64";
  PutLittle(header, kSizeInDs64, 4);
  header += "WAVE";
  header += "ds64";
  PutLittle(header, 28, 4);  // size of the chunk
  PutLittle(header, kRf64HeaderBytes - 8 + dataBytes, 8);
  PutLittle(header, dataBytes, 8);
  PutLittle(header, sampleCount, 8);
  PutLittle(header, 0, 4);  // no table of other chunks' sizes
  PutFormatChunk(header, sampleRate);
  header += "data";
  PutLittle(header, kSizeInDs64, 4);
  return header;
}

bool WriteSpeakerWav(const std::string& path, const std::vector<SpeakerChange>& log,
                     int64_t endMicros, std::string& error) {
  constexpr int kRate = SpeakerSynth::kDefaultRate;
  if (endMicros > kLongestWavMicros) {
    error = "the run lasted " + std::to_string(endMicros / 1000) + " ms; a WAV holds at most " +
            std::to_string(kLongestWavMicros / 1000) + " ms (" +
            std::to_string(kLongestWavMicros / 3600000000) + " hours)";
    return false;
  }
  const std::string header =
      WavHeader(static_cast<uint64_t>(SpeakerLogSamples(endMicros, kRate)), kRate);
  const uint64_t size =
      header.size() + static_cast<uint64_t>(SpeakerLogSamples(endMicros, kRate)) * kBytesPerSample;
  // A file that cannot fit is not begun: a full disk helps nobody. A device
  // or a pipe takes what it takes.
  if (!IsDeviceOrPipe(path) && FreeSpaceBeside(path) < size) {
    error = std::strerror(ENOSPC);
    return false;
  }
  std::FILE* file = OpenOutputFile(path);
  if (file == nullptr) {
    error = OutputTroubleWords(errno);
    return false;
  }
  std::vector<uint8_t> bytes;
  errno = 0;
  bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
            RenderSpeakerLog(
                log, endMicros,
                [&](const int16_t* samples, size_t count) {
                  // The samples are the file's bytes where the processor is
                  // little-endian, as WAV is.
                  if constexpr (std::endian::native == std::endian::little) {
                    return std::fwrite(samples, kBytesPerSample, count, file) == count;
                  } else {
                    bytes.resize(count * kBytesPerSample);
                    for (size_t i = 0; i < count; ++i) {
                      const auto s = static_cast<uint16_t>(samples[i]);
                      bytes[2 * i] = static_cast<uint8_t>(s & 0xFF);
                      bytes[2 * i + 1] = static_cast<uint8_t>(s >> 8);
                    }
                    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
                  }
                },
                kRate);
  int problem = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    problem = errno;
  }
  if (!ok) {
    error = std::strerror(problem != 0 ? problem : EIO);
    // Half a WAV is no sound file; a device or a pipe there stays.
    if (!IsDeviceOrPipe(path)) RemoveFile(path);
  }
  return ok;
}

}  // namespace wellenfloh

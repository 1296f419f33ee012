// Fuzz target: any bytes as a recording.
//
// The bytes are read as a recording file as they are, and again with their
// checksums made to match (the header's and every block's, or a first
// format file's at its end), so that the fuzzer reaches past them into every
// event. A recording that reads must hold what the reader promises
// (readings and calls that never go back, one end, at the end), must read
// back the same after it is written again, and is replayed: the game
// from its title on the headless machine, in a folder with the game's own
// sprite files, for at most ten virtual minutes. Whatever it holds, the
// replay ends without a fault; its exit code is the recording's business.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "machines/headless/headless_backend.h"
#include "machines/recording/recording_file.h"
#include "machines/recording/replay_backend.h"
#include "pc/machine.h"
#include "programs/recorded_runs.h"
#include "support/recorded_events.h"
#include "support/test_machine.h"
#include "support/build_folders.h"

namespace {

using namespace wellenfloh;

constexpr int64_t kLongestReplayMs = 10 * 60 * 1000;

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "recording fuzz: %s\n", what.c_str());
  std::abort();
}

void CheckPromises(const Recording& recording) {
  const std::vector<RecordedEvent> events = test::EventsOf(recording);
  int64_t reading = 0;
  uint64_t call = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    const RecordedEvent& e = events[i];
    const bool end = e.What == RecordedEvent::MachineEnd || e.What == RecordedEvent::ProgramEnd;
    if (end && i + 1 != events.size()) Finding("an end that is not the last event");
    if (end != (recording.Ended && i + 1 == events.size())) Finding("an end the reader missed");
    if (e.What == RecordedEvent::Clock) {
      if (e.Value < reading) Finding("a clock reading that goes back");
      reading = e.Value;
    }
    if (e.What == RecordedEvent::Key || e.What == RecordedEvent::MachineEnd) {
      if (e.Call < call || e.Call == 0) Finding("a call that goes back");
      call = e.Call;
    }
  }
}

// Whether b holds the first count events of a.
bool SameEvents(const Recording& a, const Recording& b, size_t count) {
  const std::vector<RecordedEvent> those = test::EventsOf(a), these = test::EventsOf(b);
  if (these.size() != count) return false;
  for (size_t i = 0; i < count; ++i) {
    const RecordedEvent &x = those[i], &y = these[i];
    if (x.What != y.What || x.Value != y.Value || x.Call != y.Call ||
        x.Stroke.Char != y.Stroke.Char || x.Stroke.Scan != y.Stroke.Scan || x.At != y.At) {
      return false;
    }
  }
  return a.Header.GameVersion == b.Header.GameVersion &&
         a.Header.SpriteChecksum == b.Header.SpriteChecksum &&
         a.Header.StartTimeOfDayMicros == b.Header.StartTimeOfDayMicros;
}

void CheckWrittenAgain(const Recording& recording) {
  RecordingEncoder encoder(recording.Header);
  const std::vector<RecordedEvent> events = test::EventsOf(recording);
  for (const RecordedEvent& event : events) encoder.Add(event);
  Recording again;
  std::string error;
  if (!ParseRecording(encoder.Bytes().data(), encoder.Bytes().size(), again, error)) {
    Finding("written again, the recording " + error);
  }
  // Of a recording cut off, what follows its last frame may wait for a block.
  size_t count = events.size();
  const size_t read = test::EventsOf(again).size();
  while (!recording.Ended && count > 0 && read < count &&
         events[count - 1].What != RecordedEvent::Frame) {
    --count;
  }
  if (!SameEvents(recording, again, count)) Finding("written again, the recording reads otherwise");
}

void PutLittle(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The bytes with every checksum made to match.
std::vector<uint8_t> Mended(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  const size_t header = 8 + 2 + 1 + (size > 10 ? data[10] : 0) + 4 + 8;
  if (size < 10 || data[8] != 2 || data[9] != 0) {
    if (size >= 4) PutLittle(&bytes[size - 4], Crc32(bytes.data(), size - 4));
    return bytes;
  }
  if (size < header + 4) return bytes;
  uint32_t crc = Crc32(bytes.data(), header);
  PutLittle(&bytes[header], crc);
  for (size_t at = header + 4; at + 4 <= size;) {
    const size_t length = bytes[at] | bytes[at + 1] << 8;
    if (at + 4 + length + 4 > size) break;
    crc = Crc32(&bytes[at + 4], length, crc);
    PutLittle(&bytes[at + 4 + length], crc);
    at += 4 + length + 4;
  }
  return bytes;
}

void Replay(Recording recording) {
  HeadlessBackend::Options options;
  options.UntilMs = kLongestReplayMs;
  HeadlessBackend stage(options);
  ReplayBackend replay(std::move(recording), stage, 1, "recording fuzz");
  Machine machine(replay);
  machine.Console = [](std::string_view) {};
  RunReplayed(machine, replay);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The game's sprite files, in a folder of their own that is the current
  // directory from the first input on.
  static const test::GameFolder sprites(test::kGameDir);
  Recording recording;
  std::string error;
  if (ParseRecording(data, size, recording, error)) CheckPromises(recording);

  const std::vector<uint8_t> mended = Mended(data, size);
  if (!ParseRecording(mended.data(), mended.size(), recording, error)) return 0;
  CheckPromises(recording);
  CheckWrittenAgain(recording);
  Replay(std::move(recording));
  return 0;
}

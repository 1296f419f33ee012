// Fuzz target: any bytes as a recording.
//
// The bytes are read as a recording file as they are, and again with the
// file checksum at their end made to match, so that the fuzzer reaches past
// it into every event. A recording that reads must hold what the reader
// promises (readings and calls that never go back, one end, at the end), must
// read back the same after it is written again, and is replayed: the game
// from its title on the headless machine, in a folder with the game's own
// sprite files, for at most ten virtual minutes. Whatever it holds, the
// replay ends without a fault; its exit code is the recording's business.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/sprite_table.h"
#include "machines/headless/headless_backend.h"
#include "machines/recording/recording_file.h"
#include "machines/recording/replay_backend.h"
#include "pc/machine.h"
#include "programs/recorded_runs.h"
#include "support/recorded_events.h"
#include "support/test_machine.h"

namespace {

using namespace wellenfloh;

constexpr int64_t kLongestReplayMs = 10 * 60 * 1000;

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "recording fuzz: %s\n", what.c_str());
  std::abort();
}

// The sprite files of the game, in a folder of their own that is the current
// directory from the first input on.
struct SpriteFolder {
  SpriteFolder() {
    for (const SpriteFile& sprite : kSpriteFiles) {
      std::filesystem::copy_file(std::filesystem::path(WELLENFLOH_GAME_DIR) / sprite.Name,
                                 dir.Path() / sprite.Name);
    }
  }
  test::TempDir dir;
};

void CheckPromises(const Recording& recording) {
  const std::vector<RecordedEvent> events = test::EventsOf(recording);
  if (events.empty()) Finding("a recording without events");
  int64_t reading = 0;
  uint64_t call = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    const RecordedEvent& e = events[i];
    const bool end = e.What == RecordedEvent::MachineEnd || e.What == RecordedEvent::ProgramEnd;
    if (end != (i + 1 == events.size())) Finding("an end that is not the last event");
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

bool SameEvents(const Recording& a, const Recording& b) {
  const std::vector<RecordedEvent> those = test::EventsOf(a), these = test::EventsOf(b);
  if (those.size() != these.size()) return false;
  for (size_t i = 0; i < those.size(); ++i) {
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
  const std::string path = "again.wfr";
  RecordingWriter writer;
  std::string error;
  if (!writer.Open(path, recording.Header, error)) Finding("cannot write " + path + ": " + error);
  for (const RecordedEvent& event : test::EventsOf(recording)) writer.Add(event);
  Recording again;
  if (!ReadRecording(path, again, error)) Finding("written again, the recording " + error);
  if (!SameEvents(recording, again)) Finding("written again, the recording reads otherwise");
}

void Replay(Recording recording) {
  HeadlessBackend::Options options;
  options.UntilMs = kLongestReplayMs;
  HeadlessBackend stage(options);
  ReplayBackend replay(std::move(recording), stage, 1, "recording fuzz");
  Machine machine(replay);
  machine.Console = [](std::string_view) {};
  RunReplayed(machine, replay, {stage, "", "recording fuzz"});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SpriteFolder sprites;
  Recording recording;
  std::string error;
  if (ParseRecording(data, size, recording, error)) CheckPromises(recording);

  std::vector<uint8_t> mended(data, data + size);
  if (size >= 4) {
    const uint32_t crc = Crc32(mended.data(), size - 4);
    for (int i = 0; i < 4; ++i) mended[size - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
  }
  if (!ParseRecording(mended.data(), mended.size(), recording, error)) return 0;
  CheckPromises(recording);
  CheckWrittenAgain(recording);
  Replay(std::move(recording));
  return 0;
}

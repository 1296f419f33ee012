/*
 * Runs the program under a recorder or a replay and ties each frame to a checksum of the page on
 * view. An observer computes the checksum at the end of every frame and hands it to the backend,
 * which notes it or checks it. The sprite checksum and game version let a replay warn that its
 * surroundings differ from the recorder's.
 */
#include "programs/recorded_runs.h"

#include <functional>
#include <vector>

#include "core/run_observer.h"
#include "core/sprite_table.h"
#include "machines/shared/stderr_line.h"
#include "machines/shared/texts.h"
#include "pc/dos_file.h"
#include "pc/machine.h"
#include "startup/startup.h"

namespace wellenfloh {

// The extern declaration in the header gives this array external linkage; a const at namespace
// scope would otherwise be private to its file.
const char kGameVersion[] = WELLENFLOH_VERSION;

namespace {

// Hands the checksum of the page at the end of every frame to note.
class PageChecks : public RunObserver {
 public:
  PageChecks(const Machine& machine, std::function<void(uint32_t)> note)
      : machine_(machine), note_(std::move(note)) {}
  void FrameEnded(const char*, int16_t) override { note_(PageChecksum(machine_.Display)); }

 private:
  const Machine& machine_;
  std::function<void(uint32_t)> note_;
};

}  // namespace

uint32_t SpriteFilesChecksum() {
  uint32_t crc = 0;
  for (const SpriteFile& sprite : kSpriteFiles) {
    // What start-up loads: the file's first bytes into a block that starts
    // out zero.
    std::vector<uint8_t> block(sprite.Bytes, 0);
    DosFile file;
    // The flag goes into the checksum ahead of the block, so that a missing file differs from one
    // whose loaded bytes are all zero.
    const uint8_t present = file.Reset(sprite.Name) && file.Read(block.data(), block.size()) >= 0;
    crc = Crc32(&present, 1, crc);
    crc = Crc32(block.data(), block.size(), crc);
  }
  return crc;
}

uint32_t PageChecksum(const Screen& screen) {
  const Screen::Page& page = screen.Visible();
  // sizeof a reference is the size of the type referred to, so this covers the page only while
  // Page holds its bytes inline, not on the heap.
  return Crc32(page.data(), sizeof page);
}

namespace {

std::optional<int> Run(Machine& machine, const ProgramRun& run) {
  if (run) return run(machine);
  return RunProgram(machine);
}

}  // namespace

std::optional<int> RunRecorded(Machine& machine, RecordingBackend& recorder,
                               const ProgramRun& run) {
  PageChecks checks(machine, [&recorder](uint32_t page) { recorder.NoteFrame(page); });
  ObserverScope checking(checks);
  const std::optional<int> code = Run(machine, run);
  // The end is noted only if the program ran; without a code there was no run to close.
  if (code) recorder.NoteProgramEnd(*code);
  return code;
}

std::optional<int> RunReplayed(Machine& machine, ReplayBackend& replay, const ProgramRun& run) {
  PageChecks checks(machine, [&replay](uint32_t page) { replay.CheckFrame(page); });
  ObserverScope checking(checks);
  const std::optional<int> code = Run(machine, run);
  if (!code) return code;
  // The replay has the last word on the exit code: it can put its departure or cut-off code in
  // place of the program's.
  return replay.NoteProgramEnd(*code);
}

void WarnIfRecordedOtherwise(const Recording& recording, const std::string& name,
                             const char* program) {
  if (recording.Header.GameVersion != kGameVersion) {
    SayOnStderr(program, name + " was recorded by WELLENFLOH " + recording.Header.GameVersion +
                             ", this is " + kGameVersion + "; it may not replay alike");
  }
  // The checksum reads the files in the current directory, so that must already be the one the
  // game will load from.
  if (recording.Header.SpriteChecksum != SpriteFilesChecksum()) {
    SayOnStderr(program, name + " was recorded with other sprite files; it may not replay alike");
  }
}

std::string ReplayReport(const ReplayBackend& replay, int code) {
  const int64_t frames = replay.Frames();
  if (replay.EndedByViewer()) return Say(Text::ReplayStopped, {{"frame", std::to_string(frames)}});
  switch (code) {
    case ReplayBackend::kDepartureExitCode:
      // Frames counts those that replayed alike, so the frame that departed is the next one: after
      // 41 good frames the report names 42.
      return Say(Text::ReplayDeparts, {{"frame", std::to_string(frames + 1)}});
    case ReplayBackend::kCutOffExitCode:
      return Say(Text::ReplayCutShort, {{"frame", std::to_string(frames)}});
    default:
      return Say(Text::ReplayEnded, {{"frames", std::to_string(frames)}});
  }
}

}  // namespace wellenfloh

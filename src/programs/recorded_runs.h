#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "machines/recording/recording_backend.h"
#include "machines/recording/replay_backend.h"
#include "pc/screen.h"

namespace wellenfloh {

struct Machine;

// The game's version, as recordings name it.
extern const char kGameVersion[];

// CRC-32 of the sixteen sprite files in the current directory, of the bytes
// start-up loads from each (a missing file counts as such).
uint32_t SpriteFilesChecksum();
// CRC-32 of the page on view.
uint32_t PageChecksum(const Screen& screen);

// How the frames of a run are watched besides the trace: where the trace
// takes its clock from (a machine whose clock is not the program's own, so
// that reading it changes nothing the program observes), and the file it
// goes to (none if empty).
struct RunWatch {
  Backend& Clock;
  std::string TracePath;
  const char* Program;
};

// Runs the program on machine, whose platform is recorder, with each frame's
// page in the recording; the exit code, or nothing (a line on stderr) if the
// trace cannot be written.
std::optional<int> RunRecorded(Machine& machine, RecordingBackend& recorder, const RunWatch& watch);
// Runs the program on machine, whose platform is replay, each frame's page
// checked against the recording; the exit code (ReplayBackend's departure
// code if the run departed), or nothing if the trace cannot be written.
std::optional<int> RunReplayed(Machine& machine, ReplayBackend& replay, const RunWatch& watch);

// Warns on stderr, naming program and the recording's name, if recording
// was made by another game version or with other sprite files: it replays
// as far as it goes on alike.
void WarnIfRecordedOtherwise(const Recording& recording, const std::string& name,
                             const char* program);

}  // namespace wellenfloh

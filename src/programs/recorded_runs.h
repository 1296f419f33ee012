#pragma once

#include <cstdint>
#include <functional>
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

// How the program is run on a machine: as it is when empty, or watched
// (RunTraced); the exit code, or nothing if the watching cannot be done.
using ProgramRun = std::function<std::optional<int>(Machine&)>;

// Runs the program on machine, whose platform is recorder, with each frame's
// page in the recording; the exit code, or nothing (a line on stderr) if
// run could not watch it.
std::optional<int> RunRecorded(Machine& machine, RecordingBackend& recorder,
                               const ProgramRun& run = {});
// Runs the program on machine, whose platform is replay, each frame's page
// checked against the recording; the exit code (ReplayBackend's departure
// code if the run departed), or nothing if run could not watch it.
std::optional<int> RunReplayed(Machine& machine, ReplayBackend& replay, const ProgramRun& run = {});

// What the player reads of replay, which ended with code: how it came to its
// end, or where the viewer stopped it.
std::string ReplayReport(const ReplayBackend& replay, int code);

// Warns on stderr, naming program and the recording's name, if recording
// was made by another game version or with other sprite files: it replays
// as far as it goes on alike.
void WarnIfRecordedOtherwise(const Recording& recording, const std::string& name,
                             const char* program);

}  // namespace wellenfloh

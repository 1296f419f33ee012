#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "core/run_observer.h"
#include "programs/recorded_runs.h"

namespace wellenfloh {

class Backend;

// One line of the frame trace: the play record as it stands at the end of a
// paced frame, with the dragon's projectiles if a game is running, as a JSON
// object.
std::string FrameTraceLine(int64_t micros, const char* loop, int16_t frame,
                           const BossShotTable* bossShots);

// The frame trace of a run: a line per paced frame, stamped with the
// machine's clock.
class FrameTrace : public RunObserver {
 public:
  explicit FrameTrace(Backend& clock) : clock_(clock) {}

  // Starts the trace in path; false, with a line on stderr naming program,
  // if it cannot be written.
  bool Open(const std::string& path, const char* program);
  ~FrameTrace();
  FrameTrace(const FrameTrace&) = delete;
  FrameTrace& operator=(const FrameTrace&) = delete;

  // Ends the trace; false if not all of it could be written.
  bool Close();

  void FrameEnded(const char* loop, int16_t frame) override;
  void BossShotsLive(const BossShotTable* table) override { bossShots_ = table; }

 private:
  // The first line that cannot be written (a full disk) is said on stderr,
  // and the trace ends there; the run goes on.
  void Fail();

  Backend& clock_;
  std::FILE* out_ = nullptr;
  std::string path_;
  const char* program_ = "";
  const BossShotTable* bossShots_ = nullptr;
  bool lost_ = false;
};

// How the frames of a run are watched: where the trace takes its clock from
// (a machine whose clock is not the program's own, so that reading it
// changes nothing the program observes), and the file it goes to (none if
// empty).
struct RunWatch {
  Backend& Clock;
  std::string TracePath;
  const char* Program;
  // Set, if given, when the trace could not be written whole.
  bool* TraceLost = nullptr;
};

// Runs the program on machine, with the frame trace written to tracePath
// unless it is empty, stamped by clock, and returns its exit code; nothing
// runs, and a line on stderr names program, if the trace cannot be written.
// traceLost, if given, is set when the trace could not be written whole.
struct Machine;
std::optional<int> RunTraced(Machine& machine, Backend& clock, const std::string& tracePath,
                             const char* program, bool* traceLost = nullptr);
// RunTraced as watch says, for RunRecorded and RunReplayed.
ProgramRun Traced(const RunWatch& watch);

}  // namespace wellenfloh

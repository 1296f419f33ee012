#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/run_observer.h"
#include "machines/recording/proven_run.h"

namespace wellenfloh {

// Watches a replay frame by frame for what it proves. Observe it outside the
// replay's own page checks, so that a frame that departs is not counted, and
// ask for the result before another run starts.
class ProvenRunWatch : public RunObserver {
 public:
  void FrameEnded(const char* loop, int16_t frame) override;

  // The run, once it has ended with exit code code (the machine ended it
  // inside a call that takes keys if machineEnded).
  ProvenRun Result(int code, bool machineEnded) const;

 private:
  // What of the play record a proven run tells.
  struct Play {
    int16_t Score = 0;
    int16_t Lives = 0;
    int16_t Part = 0;
    int16_t BossHits = 0;
  };
  static Play PlayNow();

  bool menuSeen_ = false;
  bool levelSeen_ = false;
  Play play_;
};

class ReplayBackend;

// What the replay of the recording file proved, watched by watch, once it
// ended with exit code code at the stage's time gameMicros.
ProvenRun ProofOf(const ProvenRunWatch& watch, int code, const ReplayBackend& replay,
                  int64_t gameMicros, const std::vector<uint8_t>& file);

// What replaying the recording file headless proves, or nothing if it is
// no recording (why in error).
std::optional<ProvenRun> ProveRecording(const std::vector<uint8_t>& file, const char* program,
                                        std::string& error);

// The run as one line of JSON, for a machine to read.
std::string ProvenRunJson(const ProvenRun& run);

}  // namespace wellenfloh

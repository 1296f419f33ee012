#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "programs/proven_run.h"

namespace wellenfloh {

// A run kept among the best on this machine, with its recording. Its score
// and game time are what replaying the recording proved.
struct BestRun {
  ProvenRun Proof;
  int64_t Date = 0;  // seconds since 1970, when the run ended
};

// Whether a ranks before b: the higher score, then the shorter game, then
// the earlier one.
bool RanksBefore(const BestRun& a, const BestRun& b);

// The best runs kept in a folder: a list, one run a line, and each run's
// recording beside it under its checksum's name. Keeping writes the
// recording first and then replaces the list whole, so that a program
// killed meanwhile leaves the list it had; a line whose recording is gone
// or is not the one the line names is skipped, said in one line on stderr.
class BestRuns {
 public:
  static constexpr size_t kKept = 10;

  BestRuns(std::string folder, const char* program);

  // The runs kept, best first, each proved again by its replay.
  std::vector<BestRun> Load() const;
  // Keeps run, whose recording file is, if it is among the best: its place
  // in the list from 0, or nothing (why in error if keeping failed). runs
  // is the list as it stands then.
  std::optional<size_t> Keep(const BestRun& run, const std::vector<uint8_t>& file,
                             std::vector<BestRun>& runs, std::string& error) const;
  std::string RecordingPath(const std::string& checksum) const;

 private:
  std::string ListPath() const;

  std::string folder_;
  const char* program_;
};

// The window's folder for its best runs, empty if the user has none.
std::string BestRunsFolder();

// A run as a line of the list the window prints: its place from 1, the
// score, the date and the game time.
std::string BestRunLine(size_t place, const BestRun& run);

}  // namespace wellenfloh

#pragma once

#include <nlohmann/json.hpp>

#include <semaphore>
#include <string>
#include <vector>

namespace wellenfloh {

// What a replay made of an upload.
struct Verification {
  enum Outcome {
    Proven,         // the sim's exit code and its proof are in Code and Proof
    NotARecording,  // the sim could not read it (exit code 2)
    TooLong,        // longer than the game time allowed
    TooCostly,      // out of CPU time, memory or time on the clock
    NoRoom,         // the recording could not be written for the sim: a full disk
    Unverified,     // the sim could not be run, or said nothing sensible
  };
  Outcome What = Unverified;
  int Code = -1;
  nlohmann::json Proof;
};

// Proves recordings with wellenfloh-sim --verify, each in a child process
// of its own with limits on its CPU time, memory, game time and time on the
// clock, a few at a time.
class Verifier {
 public:
  // sim is the program's absolute path; folder where recordings wait for
  // it; atOnce the most replays that run at the same time.
  Verifier(std::string sim, const std::string& folder, unsigned atOnce);

  Verification Verify(const std::vector<uint8_t>& recording);

 private:
  Verification RunSim(const std::string& path);

  std::string sim_;
  std::string folder_;
  std::counting_semaphore<1024> slots_;
};

}  // namespace wellenfloh

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machines/headless/headless_backend.h"
#include "programs/option_table.h"
#include "programs/time_of_day.h"

namespace wellenfloh {

// The command line of wellenfloh-sim, the headless runner.
struct SimOptions {
  HeadlessBackend::Options Machine;
  std::optional<uint32_t> HeapBytes;
  struct TimedShot {
    int64_t Ms;
    std::string File;
  };
  std::vector<TimedShot> Shots;
  std::string FinalShot;
  std::string SoundLog;
  std::string Wav;
  std::string Trace;
  std::string Record;
  std::string Replay;
  std::string LinkBase;  // print the page's link to LinkFile, and nothing else
  std::string LinkFile;
  // The replay is one to prove: its result as JSON on stdout.
  bool Verify = false;
  bool Help = false;
  bool Version = false;
};

// The latest virtual time the sim takes, in milliseconds (--until, --shot,
// key scripts): the longest run the machine's clock may read.
inline constexpr int64_t kLatestSimMs = kLongestRunMicros / 1000;

// Where a run without --until stops, in virtual milliseconds: a game that
// never ends by itself cannot fill a disk with its trace.
inline constexpr int64_t kSimBoundMs = 4LL * 3600 * 1000;

// Parses argv; on a malformed argument returns false with a message in error.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);

// Parses a key script: whitespace-separated MS:KEY items.
bool ParseKeyScript(const std::string& script, std::vector<HeadlessBackend::TimedKeystroke>& keys,
                    std::string& error);

// What --help prints.
std::string SimHelp();

}  // namespace wellenfloh

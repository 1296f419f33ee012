// Fuzz target: any bytes as a command line of either program.
//
// Input: byte 0 even for wellenfloh, odd for wellenfloh-sim; then the
// arguments, each ended by a zero byte. A command line that is taken must
// hold values in range; a refused one must say why.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "programs/sim_options.h"
#include "programs/wellenfloh_options.h"

namespace {

using namespace wellenfloh;

[[noreturn]] void Finding(const std::string& what, const std::vector<std::string>& args) {
  std::fprintf(stderr, "options fuzz: %s in:", what.c_str());
  for (const std::string& a : args) std::fprintf(stderr, " \"%s\"", a.c_str());
  std::fprintf(stderr, "\n");
  std::abort();
}

bool WindowInRange(const std::pair<int, int>& size) {
  return size.first >= kSmallestWindowWidth && size.first <= kLargestWindowSide &&
         size.second >= kSmallestWindowHeight && size.second <= kLargestWindowSide;
}

bool TimeInRange(int64_t ms) { return ms >= 0 && ms <= kLatestSimMs; }

void CheckWellenfloh(const std::vector<std::string>& args) {
  WellenflohOptions options;
  std::string error;
  if (!ParseWellenflohOptions(args, options, error)) {
    if (error.empty()) Finding("a refusal without a reason", args);
    return;
  }
  if (options.Window && !WindowInRange(*options.Window)) Finding("a window out of range", args);
  if (options.Speed < 1 || options.Speed > kFastestReplay) Finding("a speed out of range", args);
  if (options.SpeedGiven && options.Replay.empty()) Finding("--speed without --replay", args);
  if (!options.Record.empty() && !options.Replay.empty()) Finding("--record with --replay", args);
}

void CheckSim(const std::vector<std::string>& args) {
  SimOptions options;
  std::string error;
  if (!ParseSimOptions(args, options, error)) {
    if (error.empty()) Finding("a refusal without a reason", args);
    return;
  }
  const HeadlessBackend::Options& m = options.Machine;
  if (m.StartTimeOfDayMicros < 0 || m.StartTimeOfDayMicros >= 86400LL * 1000000) {
    Finding("a clock out of range", args);
  }
  if (options.HeapBytes && *options.HeapBytes > 16u * 1024 * 1024)
    Finding("a heap out of range", args);
  if (m.UntilMs && !TimeInRange(*m.UntilMs)) Finding("--until out of range", args);
  if (options.LinkBase.empty() != options.LinkFile.empty())
    Finding("--link without its FILE", args);
  for (const auto& shot : options.Shots) {
    if (!TimeInRange(shot.Ms) || shot.File.empty()) Finding("a --shot out of range", args);
  }
  for (const auto& key : m.Keys) {
    if (!TimeInRange(key.Ms)) Finding("a key time out of range", args);
  }
  if (!options.Replay.empty() &&
      (!m.Keys.empty() || !m.DisplayAvailable || !options.Record.empty())) {
    Finding("--replay with what the recording holds", args);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<std::string> args;
  std::string arg;
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += static_cast<char>(data[i]);
    }
  }
  if (!arg.empty()) args.push_back(arg);
  // A key script from a file is the key script target's business; the
  // files of the machine the fuzzer runs on are no input of this one.
  for (const std::string& a : args) {
    if (!a.empty() && a[0] == '@') return 0;
  }
  if (data[0] & 1) {
    CheckSim(args);
  } else {
    CheckWellenfloh(args);
  }
  return 0;
}

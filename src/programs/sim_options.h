#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machines/headless/headless_backend.h"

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
  bool Help = false;
};

// Parses argv; on a malformed argument returns false with a message in error.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options,
                     std::string& error);

// Parses a key script: whitespace-separated MS:KEY items.
bool ParseKeyScript(const std::string& script,
                    std::vector<HeadlessBackend::TimedKeystroke>& keys, std::string& error);

// Parses HH:MM:SS.cc into microseconds since midnight.
bool ParseClock(const std::string& text, int64_t& micros);

extern const char kSimHelp[];

}  // namespace wellenfloh

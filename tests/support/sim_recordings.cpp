/*
 * Runs the simulator as a child process, and reads, writes and deliberately damages the recordings
 * it makes. A recording goes through files: RecordGame has the sim write one, ReadBytes fetches
 * it, Changed alters a copy in memory and WriteBytes stores that for a replay.
 */
#include "support/sim_recordings.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "machines/recording/recording_file.h"
#include "support/recorded_events.h"
#include "support/build_folders.h"

namespace wellenfloh::test {

SimRun Sim(const std::string& args) {
  // The shell sees args as written, so a caller must quote whatever holds spaces, as RecordGame
  // does with its keys. A failed cd skips the sim and gives a nonzero code.
  const std::string command =
      "cd '" + std::string(kGameDir) + "' && ./wellenfloh-sim " + args + " 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  SimRun run;
  char buffer[512];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.Out.append(buffer, n);
  const int status = ::pclose(pipe);
  run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

bool RecordGame(const std::string& keys, const std::string& path, const std::string& tracePath) {
  return Sim("--keys '" + keys + "' --record " + path +
             (tracePath.empty() ? "" : " --trace " + tracePath))
             .Code == 0;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Changed(std::vector<uint8_t> bytes, Change change) {
  switch (change) {
    case Change::None:
      break;
    case Change::CutInHalf:
      bytes.resize(bytes.size() / 2);
      break;
    case Change::PageOfFrame200: {
      Recording recording;
      std::string error;
      EXPECT_TRUE(ParseRecording(bytes.data(), bytes.size(), recording, error)) << error;
      RecordingEncoder encoder(recording.Header);
      int frames = 0;
      for (RecordedEvent event : EventsOf(recording)) {
        // Only Frame events are counted, and the 200th has its lowest bit flipped, so 0 becomes 1.
        // Encoding everything anew keeps the file well-formed; a recording with fewer frames keeps
        // all its events as they were.
        if (event.What == RecordedEvent::Frame && ++frames == 200) event.Value ^= 1;
        encoder.Add(event);
      }
      bytes = encoder.Bytes();
      break;
    }
    case Change::ByteInTheMiddle:
      // Flips a single bit and keeps the length; bytes must not be empty.
      bytes[bytes.size() / 2] ^= 0x40;
      break;
  }
  return bytes;
}

}  // namespace wellenfloh::test

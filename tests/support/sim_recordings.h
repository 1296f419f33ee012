#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wellenfloh::test {

// wellenfloh-sim run in the game's folder, with its sprite files: its exit
// code and its stdout (its stderr left out).
struct SimRun {
  int Code = -1;
  std::string Out;
};
SimRun Sim(const std::string& args);

// Records a headless game played by the key script keys into path, with
// its frame trace in tracePath unless that is empty (both absolute paths:
// the sim runs in the game's folder); false if the sim failed.
bool RecordGame(const std::string& keys, const std::string& path,
                const std::string& tracePath = "");

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// What a test does to a recording before it is replayed.
enum class Change {
  None,
  CutInHalf,
  // A well-formed recording whose run cannot have made it.
  PageOfFrame200,
  ByteInTheMiddle,
};
std::vector<uint8_t> Changed(std::vector<uint8_t> bytes, Change change);

}  // namespace wellenfloh::test

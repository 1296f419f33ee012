// wellenfloh-sim --verify proves a run by replaying it: what it prints is
// what the replay reached, checked against the frame trace of the run that
// made the recording, whatever the file holds.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machines/recording/recording_file.h"
#include "machines/recording/sha256.h"
#include "support/recorded_events.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

// Code stays -1 when the shell could not be started or did not exit normally, so it never equals
// an expected exit code.
struct SimRun {
  int Code = -1;
  std::string Out;
};

// The sim in the game's folder, with its sprite files; stderr is left out.
SimRun Sim(const std::string& args) {
  // The cd happens in the child's shell and leaves the test's own directory alone, so files passed
  // in args need absolute paths. The shell splits args, so a value with spaces must come quoted.
  const std::string command =
      "cd '" WELLENFLOH_GAME_DIR "' && ./wellenfloh-sim " + args + " 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  SimRun run;
  char buffer[512];
  // Reads to the end of the output before pclose, so the sim never meets a closed pipe while it is
  // still printing.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.Out.append(buffer, n);
  const int status = ::pclose(pipe);
  run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the file
  // is complete before the next sim opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value of key in a flat JSON object: a number, true or false, or a
// string without its quotes.
std::string Field(const std::string& json, const std::string& key) {
  // The quotes and the colon are part of the search, so a key matches only as a whole name and
  // only with no space before the colon. From {"frames":199,"ended":"departed"}, frames gives 199
  // and ended gives departed.
  const std::string name = "\"" + key + "\":";
  const size_t at = json.find(name);
  if (at == std::string::npos) return "(none)";
  size_t from = at + name.size();
  if (json[from] == '"') return json.substr(from + 1, json.find('"', from + 1) - from - 1);
  return json.substr(from, json.find_first_of(",}", from) - from);
}

// What is done to the recording before it is proven.
enum class Change { None, CutInHalf, PageOfFrame200, ByteInTheMiddle };

// Works on its own copy of the bytes, so the recording on disk stays as the sim wrote it.
std::vector<uint8_t> Changed(std::vector<uint8_t> bytes, Change change) {
  switch (change) {
    case Change::None:
      break;
    case Change::CutInHalf:
      bytes.resize(bytes.size() / 2);
      break;
    case Change::PageOfFrame200: {
      // A well-formed recording whose run cannot have made it.
      Recording recording;
      std::string error;
      EXPECT_TRUE(ParseRecording(bytes.data(), bytes.size(), recording, error)) << error;
      RecordingEncoder encoder(recording.Header);
      int frames = 0;
      for (RecordedEvent event : test::EventsOf(recording)) {
        // The count goes up only for Frame events, because && stops before ++frames for others.
        // The 200th gets the lowest bit of its value flipped; everything else is encoded again as
        // it was. Going through the encoder keeps the file well formed, so the replay itself has
        // to notice the difference.
        if (event.What == RecordedEvent::Frame && ++frames == 200) event.Value ^= 1;
        encoder.Add(event);
      }
      bytes = encoder.Bytes();
      break;
    }
    case Change::ByteInTheMiddle:
      // Flipping a bit in place, without encoding anew, leaves a file that has to be refused
      // before any replay.
      bytes[bytes.size() / 2] ^= 0x40;
      break;
  }
  return bytes;
}

TEST(Verify, ProvesWhatTheReplayReachedAgainstTheRecordedRunsTrace) {
  struct Case {
    const char* Name;
    const char* Keys;
    Change What;
    int Code;
    const char* Ended;
  };
  // The exit code tells the outcomes apart: 0 for a run that replayed to its end, 4 for a
  // recording that stops early, 3 for a replay that departs from it, 2 for a file that is refused.
  // A null Ended means that nothing may be printed.
  const Case kCases[] = {
      {"game over", "1000:Enter", Change::None, 0, "game_over"},
      {"both levels, Esc in the first", "1000:Enter 20000:Esc", Change::None, 0, "both_levels"},
      {"Ende", "1000:Right 1200:Right 1400:Enter", Change::None, 0, "ende"},
      {"cut short", "1000:Enter", Change::CutInHalf, 4, "cut_short"},
      {"departing at frame 200", "1000:Enter", Change::PageOfFrame200, 3, "departed"},
      {"damaged", "1000:Enter", Change::ByteInTheMiddle, 2, nullptr},
  };
  test::TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    const std::string recorded = (dir.Path() / "recorded.wfr").string();
    const std::string trace = (dir.Path() / "trace.jsonl").string();
    // Each case makes its recording afresh, with a trace of one line per frame. The keys hold
    // spaces, so they are quoted for the shell.
    ASSERT_EQ(
        Sim("--keys '" + std::string(c.Keys) + "' --record " + recorded + " --trace " + trace).Code,
        0);
    const std::vector<std::string> frames = ReadLines(trace);
    const std::vector<uint8_t> file = Changed(ReadBytes(recorded), c.What);
    const std::string proven = (dir.Path() / "proven.wfr").string();
    WriteBytes(proven, file);

    const SimRun run = Sim("--verify " + proven);
    EXPECT_EQ(run.Code, c.Code);
    if (c.Ended == nullptr) {
      EXPECT_EQ(run.Out, "");
      continue;
    }
    // The first newline has to be the last character, so no second line may follow the result.
    ASSERT_EQ(run.Out.find('\n'), run.Out.size() - 1) << run.Out;
    EXPECT_EQ(Field(run.Out, "ended"), c.Ended) << run.Out;
    // The checksum is that of the file handed to --verify, taken after the change, not of the
    // original recording.
    EXPECT_EQ(Field(run.Out, "checksum"), Sha256Hex(file.data(), file.size()));
    // The frames that replayed as recorded; the last of them holds the score.
    const size_t replayed = std::stoul(Field(run.Out, "frames"));
    // These two bounds keep the index replayed - 1 below inside the trace. For the halved file
    // they are all that is asked of the count, as where it breaks off depends on the encoding.
    ASSERT_GE(replayed, 1u);
    ASSERT_LE(replayed, frames.size());
    if (c.What == Change::None) EXPECT_EQ(replayed, frames.size());
    // Frame 200 is the first that differs, so 199 frames count as replayed and the state compared
    // is that of frames[198].
    if (c.What == Change::PageOfFrame200) EXPECT_EQ(replayed, 199u);
    const std::string& last = frames[replayed - 1];
    EXPECT_EQ(Field(run.Out, "score"), Field(last, "score")) << last;
    EXPECT_EQ(Field(run.Out, "lives"), Field(last, "lives")) << last;
    // The trace calls this value "part" where the result line says "level".
    EXPECT_EQ(Field(run.Out, "level"), Field(last, "part")) << last;
    EXPECT_EQ(Field(run.Out, "dragon_beaten"), "false");
  }
}

TEST(Verify, TakesNoRunOfItsOwnBesideTheRecording) {
  for (const char* other : {"--keys 1000:Enter", "--replay x.wfr", "--record x.wfr"}) {
    const SimRun run = Sim(std::string("--verify x.wfr ") + other);
    EXPECT_EQ(run.Code, 2) << other;
    EXPECT_EQ(run.Out, "") << other;
  }
}

}  // namespace
}  // namespace wellenfloh

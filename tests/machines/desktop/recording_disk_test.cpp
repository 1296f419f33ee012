// Recordings on disk: written as the run goes under a name of their own,
// in place once they hold a frame, and what was written stays readable
// whatever stops the writing.

#include "machines/desktop/recording_disk.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "reliability/child_run.h"
#include "support/recorded_events.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

namespace fs = std::filesystem;
using Kind = RecordedEvent::Kind;

// Reads through a symbolic link, so for link.wfr it gives the content of what the link points to.
// A file that cannot be opened gives an empty string.
std::string Text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A frame of a run: a clock reading, a key, the page.
void AddFrame(RecordingEncoder& recording, int64_t n) {
  // n sets all three events, so a caller that counts n up gets clock readings 164780 apart and
  // frames numbered n.
  recording.Add({Kind::Clock, n * 164780, 0, {}});
  recording.Add({Kind::Key, 0, static_cast<uint64_t>(n), {'x', 0x2D}});
  recording.Add({Kind::Frame, n, 0, {}});
}

// Counts the Frame events of the recording read back from disk. A failed read is reported with
// EXPECT, because ASSERT cannot be used in a function that returns a value, and the count then
// goes on with whatever the recording holds.
int64_t FramesIn(const std::string& path, bool& ended) {
  Recording recording;
  std::string error;
  EXPECT_TRUE(ReadRecording(path, recording, error)) << error;
  ended = recording.Ended;
  const std::vector<RecordedEvent> events = test::EventsOf(recording);
  return std::count_if(events.begin(), events.end(),
                       [](const RecordedEvent& e) { return e.What == Kind::Frame; });
}

TEST(RecordingDisk, SomeonesFileAndALinkAreLeftAloneUntilTheFirstFrame) {
  test::TempDir dir;
  { std::ofstream("theirs.wfr") << "their file"; }
  { std::ofstream("target") << "what the link points to"; }
  fs::create_symlink("target", "link.wfr");
  for (const char* path : {"theirs.wfr", "link.wfr"}) {
    // A run that fails to start: no frame, and the end.
    {
      RecordingFileWriter writer;
      std::string error;
      ASSERT_TRUE(writer.Open(path, error)) << error;
      RecordingEncoder recording({"1.0.0", 0, 0});
      recording.Add({Kind::Display, 0, 0, {}});
      recording.Add({Kind::ProgramEnd, 1, 0, {}});
      EXPECT_TRUE(writer.Write(recording));
      EXPECT_FALSE(writer.InPlace());
    }
    EXPECT_EQ(Text(path),
              path == std::string("theirs.wfr") ? "their file" : "what the link points to");
    // A run with frames takes the link's place, and not its target's.
    RecordingFileWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path, error)) << error;
    RecordingEncoder recording({"1.0.0", 0, 0});
    AddFrame(recording, 1);
    EXPECT_TRUE(writer.Write(recording));
    EXPECT_TRUE(writer.InPlace());
  }
  EXPECT_FALSE(fs::is_symlink("link.wfr"));
  EXPECT_EQ(Text("target"), "what the link points to");
  bool ended = true;
  EXPECT_EQ(FramesIn("link.wfr", ended), 1);
  EXPECT_FALSE(ended);
  // Nothing else is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 3);
}

TEST(RecordingDisk, RefusesAFolderOrADeviceAtThePathAndAPathWithoutAFolder) {
  test::TempDir dir;
  fs::create_directory("folder");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"folder", "it is a directory"},
      {"/dev/full", "it is not a regular file"},
      {"/nonexistent/folder/x.wfr", "No such file or directory"},
  };
  for (const auto& [path, why] : cases) {
    RecordingFileWriter writer;
    std::string error;
    EXPECT_FALSE(writer.Open(path, error)) << path;
    EXPECT_EQ(error, why) << path;
  }
}

TEST(RecordingDisk, AFullDiskLeavesTheRunUpToItsLastWholeFrame) {
  test::TempDir dir;
  const test::ChildRun run = test::RunInChild([] {
    // The disk is full at 2000 bytes.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{2000, 2000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    RecordingFileWriter writer;
    std::string error;
    if (!writer.Open("full.wfr", error)) return "cannot open: " + error;
    RecordingEncoder recording({"1.0.0", 0, 0});
    for (int64_t n = 1; n <= 1000 && !writer.Failed(); ++n) {
      AddFrame(recording, n);
      writer.Write(recording);
    }
    return writer.Error() + ", " + std::to_string(writer.Frames()) + " frames";
  });
  ASSERT_TRUE(run.Ended);
  // The frames it names are those the file holds, not the one that failed.
  bool ended = true;
  const int64_t frames = FramesIn("full.wfr", ended);
  EXPECT_GT(frames, 50);
  EXPECT_EQ(run.Report, "File too large, " + std::to_string(frames) + " frames");
  EXPECT_FALSE(ended);
}

// What the reader takes is what the writer writes: it stops at the largest
// recording, says so, and the file holds every frame up to there.
TEST(RecordingDisk, TheWritingStopsAtTheLargestRecordingAReaderTakes) {
  test::TempDir dir;
  RecordingFileWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open("long.wfr", error)) << error;
  RecordingEncoder recording({"1.0.0", 0, 0});
  int64_t n = 0;
  while (writer.Write(recording)) AddFrame(recording, ++n);
  EXPECT_TRUE(recording.Full());
  EXPECT_EQ(writer.Error(), "it has reached 16 MiB, the largest a recording may be");
  EXPECT_EQ(writer.Frames(), recording.Frames());
  bool ended = true;
  EXPECT_EQ(FramesIn("long.wfr", ended), recording.Frames());
  EXPECT_FALSE(ended);
}

TEST(RecordingDisk, ReadingRefusesWhatIsNoFileOfItsOwnWithoutWaiting) {
  test::TempDir dir;
  fs::create_directory("folder");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  { std::ofstream("huge").flush(); }
  fs::resize_file("huge", kLargestRecording + 1);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"folder", "it is a directory"},
      {"pipe", "it is not a regular file"},
      {"huge", "it is larger than 16 MiB, too large to be a WELLENFLOH recording"},
      {"missing", "No such file or directory"},
  };
  for (const auto& [path, why] : cases) {
    Recording recording;
    std::string error;
    EXPECT_FALSE(ReadRecording(path, recording, error)) << path;
    EXPECT_EQ(error, why) << path;
  }
}

}  // namespace
}  // namespace wellenfloh

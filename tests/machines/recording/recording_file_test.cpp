// The recording file: what the writer writes reads back, and nothing but a
// complete, undamaged recording of this format reads at all.

#include "machines/recording/recording_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/recorded_events.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

using Kind = RecordedEvent::Kind;

const RecordingHeader kHeader{"1.0.0", 0xDEADBEEF, 86399999999};

// Every kind of event, with the largest steps the format allows around them.
const std::vector<RecordedEvent> kEvents = {
    {Kind::Display, 1, 0, {}},
    {Kind::Clock, 0, 0, {}},
    {Kind::Clock, 54925, 0, {}},
    {Kind::Key, 0, 1, {0, 0x48}},
    {Kind::Key, 0, 1, {'+', 0x1B}},
    {Kind::Clock, 54925 + (int64_t{1} << 40), 0, {}},
    {Kind::Frame, 0xFFFFFFFF, 0, {}},
    {Kind::Key, 0, 1 + (uint64_t{1} << 40), {0xE1, 0}},
    {Kind::Frame, 0, 0, {}},
    {Kind::MachineEnd, 124, 2 + (uint64_t{1} << 40), {}, 54925 + (int64_t{1} << 40) + 999},
};

std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<uint8_t> Written(const std::vector<RecordedEvent>& events) {
  RecordingWriter writer;
  std::string error;
  EXPECT_TRUE(writer.Open("written.wfr", kHeader, error)) << error;
  for (const RecordedEvent& e : events) EXPECT_TRUE(writer.Add(e));
  EXPECT_FALSE(writer.IsOpen());
  return Bytes("written.wfr");
}

std::string Refusal(const std::vector<uint8_t>& bytes) {
  Recording recording;
  std::string error;
  if (ParseRecording(bytes.data(), bytes.size(), recording, error)) return "read";
  return error;
}

TEST(RecordingFile, ReadsBackWhatWasWritten) {
  test::TempDir dir;
  const std::vector<uint8_t> bytes = Written(kEvents);
  Recording read;
  std::string error;
  ASSERT_TRUE(ReadRecording("written.wfr", read, error)) << error;
  EXPECT_EQ(read.Header.GameVersion, kHeader.GameVersion);
  EXPECT_EQ(read.Header.SpriteChecksum, kHeader.SpriteChecksum);
  EXPECT_EQ(read.Header.StartTimeOfDayMicros, kHeader.StartTimeOfDayMicros);
  const std::vector<RecordedEvent> events = test::EventsOf(read);
  ASSERT_EQ(events.size(), kEvents.size());
  for (size_t i = 0; i < kEvents.size(); ++i) {
    EXPECT_EQ(events[i].What, kEvents[i].What) << i;
    EXPECT_EQ(events[i].Value, kEvents[i].Value) << i;
    EXPECT_EQ(events[i].Call, kEvents[i].Call) << i;
    EXPECT_EQ(events[i].Stroke.Char, kEvents[i].Stroke.Char) << i;
    EXPECT_EQ(events[i].Stroke.Scan, kEvents[i].Stroke.Scan) << i;
    EXPECT_EQ(events[i].At, kEvents[i].At) << i;
  }
  // A program end with its code, after a plain reading.
  Written({{Kind::Clock, 7, 0, {}}, {Kind::ProgramEnd, 203, 0, {}}});
  ASSERT_TRUE(ReadRecording("written.wfr", read, error)) << error;
  EXPECT_EQ(test::EventsOf(read).back().What, Kind::ProgramEnd);
  EXPECT_EQ(test::EventsOf(read).back().Value, 203);
}

TEST(RecordingFile, RefusesEveryCutAndEveryChangedByte) {
  test::TempDir dir;
  const std::vector<uint8_t> whole = Written(kEvents);
  ASSERT_EQ(Refusal(whole), "read");
  for (size_t size = 0; size < whole.size(); ++size) {
    const std::string why = Refusal({whole.begin(), whole.begin() + static_cast<long>(size)});
    EXPECT_EQ(why, size == 0 ? "it is empty" : "it is cut short (" + std::to_string(size) + " bytes)")
        << size;
  }
  for (size_t at = 0; at < whole.size(); ++at) {
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      std::vector<uint8_t> changed = whole;
      changed[at] ^= flip;
      EXPECT_NE(Refusal(changed), "read") << "byte " << at << " ^ " << int{flip};
    }
  }
}

TEST(RecordingFile, NamesWhatIsWrong) {
  test::TempDir dir;
  const std::vector<uint8_t> whole = Written(kEvents);
  std::vector<uint8_t> newer = whole;
  newer[8] = 2;
  std::vector<uint8_t> longer = whole;
  longer.push_back(0);
  std::vector<uint8_t> checksum = whole;
  checksum.back() ^= 1;
  const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases = {
      {{'G', 'I', 'F', '8', '9', 'a'}, "it is not a WELLENFLOH recording"},
      {{'W', 'F'}, "it is cut short (2 bytes)"},
      {newer, "it was made by a newer WELLENFLOH (recording format 2; this one reads format 1)"},
      {longer, "it is damaged: bytes follow the end of the run"},
      {checksum, "it is damaged: its checksum does not match"},
  };
  for (const auto& [bytes, why] : cases) {
    EXPECT_EQ(Refusal(bytes).substr(0, why.size()), why);
  }
}

// A clock that runs past the longest run would overflow the PC's tick count:
// such a recording is damaged, however well its checksum matches.
TEST(RecordingFile, RefusesAClockPastTheLongestRun) {
  test::TempDir dir;
  const RecordedEvent display{Kind::Display, 1, 0, {}};
  const RecordedEvent last{Kind::Clock, kLongestRunMicros, 0, {}};
  const RecordedEvent end{Kind::ProgramEnd, 0, 0, {}};
  const std::vector<std::pair<std::vector<RecordedEvent>, bool>> cases = {
      {{display, last, end}, true},
      {{display, {Kind::Clock, kLongestRunMicros + 1, 0, {}}, end}, false},
      {{display, {Kind::Clock, int64_t{1} << 48, 0, {}}, end}, false},
      {{display, last, {Kind::MachineEnd, 124, 1, {}, kLongestRunMicros}}, true},
      {{display, last, {Kind::MachineEnd, 124, 1, {}, kLongestRunMicros + 1}}, false},
  };
  for (const auto& [events, reads] : cases) {
    const std::string why = Refusal(Written(events));
    if (reads) {
      EXPECT_EQ(why, "read");
    } else {
      EXPECT_EQ(why.substr(0, 22), "it is damaged at byte ");
    }
  }
}

// The largest recording, of the smallest events (16 MB of clock readings
// that do not move), read and gone through as a replay does, in a child
// whose growth in memory is measured: about the file's size, not the tens
// of bytes an event would take decoded.
TEST(RecordingFile, ARecordingTakesAboutItsOwnSizeInMemory) {
  test::TempDir dir;
  std::vector<uint8_t> bytes = Written({{Kind::Display, 1, 0, {}}, {Kind::ProgramEnd, 0, 0, {}}});
  const uint8_t end = bytes[bytes.size() - 5];
  bytes.resize(bytes.size() - 5);
  const size_t readings = kLargestRecording - 100 - bytes.size();
  bytes.resize(bytes.size() + readings, 0);  // clock readings, each 0 us after the one before
  bytes.push_back(end);
  const uint32_t crc = Crc32(bytes.data(), bytes.size());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  std::ofstream("zeros.wfr", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes = {};

  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    Recording recording;
    std::string error;
    long events = 0;
    if (ReadRecording("zeros.wfr", recording, error)) {
      for (RecordedEvents::Place p = recording.Events.First(); !p.AtEnd(); p.Next()) ++events;
    }
    ::getrusage(RUSAGE_SELF, &after);
    const long grown[2] = {events, (after.ru_maxrss - before.ru_maxrss) / 1024};
    ::_exit(::write(report[1], grown, sizeof grown) == sizeof grown ? 0 : 1);
  }
  ::close(report[1]);
  long grown[2] = {-1, -1};
  EXPECT_EQ(::read(report[0], grown, sizeof grown), static_cast<ssize_t>(sizeof grown));
  ::close(report[0]);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(grown[0], static_cast<long>(readings + 2));
  // The file read whole, and its events kept: twice its size at most, and
  // the sanitizers' share of that.
  EXPECT_LT(grown[1], 80) << "MB";
}

TEST(RecordingFile, RefusesWhatIsNoFileOfItsOwnWithoutWaiting) {
  test::TempDir dir;
  std::filesystem::create_directory("folder");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  { std::ofstream("huge").flush(); }
  std::filesystem::resize_file("huge", kLargestRecording + 1);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"folder", "it is a directory"},
      {"pipe", "it is not a regular file"},
      {"huge", "it is too large to be a WELLENFLOH recording"},
      {"missing", "No such file or directory"},
  };
  for (const auto& [path, why] : cases) {
    Recording recording;
    std::string error;
    EXPECT_FALSE(ReadRecording(path, recording, error)) << path;
    EXPECT_EQ(error, why) << path;
  }
}

TEST(RecordingFile, AFullDiskEndsTheRecordingAndLeavesTheDeviceAlone) {
  RecordingWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open("/dev/full", kHeader, error)) << error;
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(writer.Error(), "No space left on device");
  EXPECT_FALSE(writer.Add(kEvents[0]));
  struct stat info {};
  ASSERT_EQ(::stat("/dev/full", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));

  EXPECT_FALSE(writer.Open("/nonexistent/folder/x.wfr", kHeader, error));
  EXPECT_EQ(error, "No such file or directory");
}

TEST(RecordingFile, ARunThatNeverEndedLeavesNoFile) {
  test::TempDir dir;
  {
    RecordingWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open("unfinished.wfr", kHeader, error));
    writer.Add(kEvents[0]);
  }
  EXPECT_FALSE(std::filesystem::exists("unfinished.wfr"));
}

}  // namespace
}  // namespace wellenfloh

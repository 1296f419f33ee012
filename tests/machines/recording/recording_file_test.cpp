// The recording format: what the encoder writes reads back, a recording cut
// off anywhere after its header reads up to its last whole block, and a
// changed byte anywhere is refused.

#include "machines/recording/recording_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/recorded_events.h"

namespace wellenfloh {
namespace {

using Kind = RecordedEvent::Kind;

const RecordingHeader kHeader{"1.0.0", 0xDEADBEEF, 86399999999};
// The header's bytes: magic, format, version, sprite and time of day, and
// their checksum.
constexpr size_t kHeaderBytes = 8 + 2 + 1 + 5 + 4 + 8 + 4;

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

// The bytes after each event, and the whole recording.
std::vector<std::vector<uint8_t>> Encoded(const std::vector<RecordedEvent>& events) {
  RecordingEncoder encoder(kHeader);
  std::vector<std::vector<uint8_t>> after;
  for (const RecordedEvent& e : events) {
    encoder.Add(e);
    after.push_back(encoder.Bytes());
  }
  return after;
}

std::string Refusal(const std::vector<uint8_t>& bytes) {
  Recording recording;
  std::string error;
  if (ParseRecording(bytes.data(), bytes.size(), recording, error)) return "read";
  return error;
}

Recording Parsed(const std::vector<uint8_t>& bytes) {
  Recording recording;
  std::string error;
  EXPECT_TRUE(ParseRecording(bytes.data(), bytes.size(), recording, error)) << error;
  return recording;
}

void ExpectEvents(const std::vector<RecordedEvent>& read,
                  const std::vector<RecordedEvent>& events) {
  ASSERT_EQ(read.size(), events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(read[i].What, events[i].What) << i;
    EXPECT_EQ(read[i].Value, events[i].Value) << i;
    EXPECT_EQ(read[i].Call, events[i].Call) << i;
    EXPECT_EQ(read[i].Stroke, events[i].Stroke) << i;
    EXPECT_EQ(read[i].At, events[i].At) << i;
  }
}

TEST(RecordingFile, ReadsBackWhatWasWritten) {
  const Recording read = Parsed(Encoded(kEvents).back());
  EXPECT_EQ(read.Header.GameVersion, kHeader.GameVersion);
  EXPECT_EQ(read.Header.SpriteChecksum, kHeader.SpriteChecksum);
  EXPECT_EQ(read.Header.StartTimeOfDayMicros, kHeader.StartTimeOfDayMicros);
  EXPECT_TRUE(read.Ended);
  ExpectEvents(test::EventsOf(read), kEvents);
  // A program end with its code; and nothing after an end.
  RecordingEncoder encoder(kHeader);
  for (const RecordedEvent& e : {RecordedEvent{Kind::Clock, 7, 0, {}},
                                 {Kind::ProgramEnd, 203, 0, {}},
                                 {Kind::Clock, 8, 0, {}}}) {
    encoder.Add(e);
  }
  EXPECT_TRUE(encoder.Ended());
  EXPECT_EQ(test::EventsOf(Parsed(encoder.Bytes())).back().Value, 203);
}

TEST(RecordingFile, ARunWithoutFramesIsKeptInBlocksOfItsOwn) {
  RecordingEncoder encoder(kHeader);
  std::vector<RecordedEvent> events;
  for (int64_t n = 1; encoder.Bytes().size() < 3 * kBlockBytes; ++n) {
    events.push_back({Kind::Clock, n * (int64_t{1} << 20), 0, {}});
    encoder.Add(events.back());
  }
  EXPECT_EQ(encoder.Frames(), 0);
  const Recording read = Parsed(encoder.Bytes());
  EXPECT_FALSE(read.Ended);
  ExpectEvents(test::EventsOf(read), events);
}

// Cut off, or with zeros from the cut on, as a file system leaves a file
// whose last writes a power cut interrupted.
TEST(RecordingFile, ACutOrAZeroFilledTailAnywhereAfterTheHeaderReadsUpToTheLastWholeBlock) {
  const std::vector<std::vector<uint8_t>> after = Encoded(kEvents);
  const std::vector<uint8_t>& whole = after.back();
  for (size_t size = 1; size < whole.size(); ++size) {
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(size));
    std::vector<uint8_t> zeroed = cut;
    zeroed.resize(whole.size() + 4096);
    if (size < kHeaderBytes) {
      EXPECT_EQ(Refusal(cut), "it is cut short (" + std::to_string(size) + " bytes)") << size;
      continue;
    }
    // The events up to the last block that is whole in the cut.
    size_t held = 0;
    for (size_t n = 1; n <= kEvents.size(); ++n) {
      const size_t before = n > 1 ? after[n - 2].size() : kHeaderBytes;
      if (after[n - 1].size() > before && after[n - 1].size() <= size) held = n;
    }
    for (const std::vector<uint8_t>& file : {cut, zeroed}) {
      SCOPED_TRACE(file.size());
      const Recording read = Parsed(file);
      EXPECT_FALSE(read.Ended) << size;
      ExpectEvents(test::EventsOf(read),
                   {kEvents.begin(), kEvents.begin() + static_cast<long>(held)});
    }
  }
}

// A recorder that goes on past the largest file a reader takes stops at the
// last block that fits: what it holds reads back whole, up to there.
TEST(RecordingFile, ARecordingStopsAtTheLargestFileAReaderTakes) {
  RecordingEncoder encoder(kHeader);
  int64_t frames = 0;
  for (int64_t n = 1; !encoder.Full(); ++n) {
    encoder.Add({Kind::Clock, n * 164780, 0, {}});
    encoder.Add({Kind::Frame, n, 0, {}});
    frames = encoder.Frames();
  }
  EXPECT_LE(encoder.Bytes().size(), kLargestRecording);
  EXPECT_GT(encoder.Bytes().size(), kLargestRecording - 64);
  encoder.Add({Kind::ProgramEnd, 0, 0, {}});
  EXPECT_FALSE(encoder.Ended());
  const Recording read = Parsed(encoder.Bytes());
  EXPECT_FALSE(read.Ended);
  const std::vector<RecordedEvent> events = test::EventsOf(read);
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const RecordedEvent& e) { return e.What == Kind::Frame; }),
            frames);
}

// But for a change that leaves a zero at the very end, which reads as the
// zeros a power cut leaves: the run up to the block before it.
TEST(RecordingFile, RefusesEveryChangedByte) {
  const std::vector<std::vector<uint8_t>> after = Encoded(kEvents);
  const std::vector<uint8_t>& whole = after.back();
  for (size_t at = 0; at < whole.size(); ++at) {
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      std::vector<uint8_t> changed = whole;
      changed[at] ^= flip;
      if (changed.back() != 0) {
        EXPECT_NE(Refusal(changed), "read") << "byte " << at << " ^ " << int{flip};
        continue;
      }
      const Recording read = Parsed(changed);
      EXPECT_FALSE(read.Ended);
      ExpectEvents(test::EventsOf(read), {kEvents.begin(), kEvents.end() - 1});
    }
  }
}

TEST(RecordingFile, NamesWhatIsWrong) {
  const std::vector<uint8_t> whole = Encoded(kEvents).back();
  std::vector<uint8_t> newer = whole;
  newer[8] = 3;
  std::vector<uint8_t> longer = whole;
  longer.push_back(0);
  std::vector<uint8_t> header = whole;
  header[kHeaderBytes - 1] ^= 1;
  std::vector<uint8_t> length = whole;
  length[kHeaderBytes] ^= 1;
  std::vector<uint8_t> block = whole;
  block.back() ^= 1;
  using Trouble = RecordingTrouble;
  const std::vector<std::tuple<std::vector<uint8_t>, std::string, Trouble>> cases = {
      {{}, "it is empty", Trouble::Empty},
      {{'G', 'I', 'F', '8', '9', 'a'}, "it is not a WELLENFLOH recording", Trouble::Foreign},
      {{'W', 'F'}, "it is cut short (2 bytes)", Trouble::Short},
      {newer, "it was made by a newer WELLENFLOH (recording format 3; this one reads format 2)",
       Trouble::Newer},
      {longer, "it is damaged: bytes follow the end of the run", Trouble::Damaged},
      {header, "it is damaged: its header's checksum does not match", Trouble::Damaged},
      {length, "it is damaged at byte " + std::to_string(kHeaderBytes), Trouble::Damaged},
      {block, "it is damaged: the checksum of the block at byte ", Trouble::Damaged},
  };
  for (const auto& [bytes, why, kind] : cases) {
    EXPECT_EQ(Refusal(bytes).substr(0, why.size()), why);
    Recording recording;
    std::string error;
    Trouble trouble = Trouble::None;
    ParseRecording(bytes.data(), bytes.size(), recording, error, trouble);
    EXPECT_EQ(trouble, kind) << why;
  }
}

// A recording of the first format: the display did not open, the program
// ended with code 1.
const std::vector<uint8_t> kFormat1 = {'W',  'F',  'L',  'O',  'H',  'R',  'E',  'C',  0x01,
                                       0x00, 0x05, '1',  '.',  '0',  '.',  '0',  0x06, 0x10,
                                       0x16, 0x0c, 0x00, 0xb0, 0xeb, 0x0e, 0x0a, 0x00, 0x00,
                                       0x00, 0x05, 0x19, 0xdb, 0xbc, 0xce, 0x32};

// A clock that runs past the longest run would overflow the PC's tick count:
// such a recording is damaged, however well its checksums match.
TEST(RecordingFile, RefusesAClockPastTheLongestRun) {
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
    const std::string why = Refusal(Encoded(events).back());
    if (reads) {
      EXPECT_EQ(why, "read");
    } else {
      EXPECT_EQ(why.substr(0, 22), "it is damaged at byte ");
    }
  }
}

// The largest recording, of the smallest events (16 MB of clock readings
// that do not move, in blocks of their own), read and gone through as a
// replay does, in a child whose growth in memory is measured: about the
// file's size, not the tens of bytes an event would take decoded.
TEST(RecordingFile, ARecordingTakesAboutItsOwnSizeInMemory) {
  const size_t readings = (kLargestRecording - 1000) / (kBlockBytes + 8) * kBlockBytes;
  std::vector<uint8_t> bytes;
  {
    RecordingEncoder encoder(kHeader);
    encoder.Add({Kind::Display, 1, 0, {}});
    for (size_t i = 0; i < readings; ++i) encoder.Add({Kind::Clock, 0, 0, {}});
    encoder.Add({Kind::ProgramEnd, 0, 0, {}});
    bytes = encoder.Bytes();
  }
  ASSERT_LE(bytes.size(), kLargestRecording);

  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    long events = 0;
    {
      // A copy, as a file read whole would be.
      const std::vector<uint8_t> file(bytes);
      Recording recording;
      std::string error;
      if (ParseRecording(file.data(), file.size(), recording, error)) {
        for (RecordedEvents::Place p = recording.Events.First(); !p.AtEnd(); p.Next()) ++events;
      }
      ::getrusage(RUSAGE_SELF, &after);
    }
    const long grown[2] = {events, (after.ru_maxrss - before.ru_maxrss) / 1024};
    ::_exit(::write(report[1], grown, sizeof grown) == sizeof grown ? 0 : 1);
  }
  ::close(report[1]);
  long grown[2] = {-1, -1};
  EXPECT_EQ(::read(report[0], grown, sizeof grown), static_cast<ssize_t>(sizeof grown));
  ::close(report[0]);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(grown[0], static_cast<long>(readings + 2));
  // The file whole, and its events kept: twice its size at most, and the
  // sanitizers' share of that.
  EXPECT_LT(grown[1], 80) << "MB";
}

TEST(RecordingFile, ReadsTheFirstFormatWholeAndNothingLess) {
  const Recording read = Parsed(kFormat1);
  EXPECT_EQ(read.Header.Format, 1);
  EXPECT_TRUE(read.Ended);
  ExpectEvents(test::EventsOf(read), {{Kind::Display, 0, 0, {}}, {Kind::ProgramEnd, 1, 0, {}}});
  for (size_t size = 1; size < kFormat1.size(); ++size) {
    EXPECT_EQ(Refusal({kFormat1.begin(), kFormat1.begin() + static_cast<long>(size)}),
              "it is cut short (" + std::to_string(size) + " bytes)");
  }
  std::vector<uint8_t> changed = kFormat1;
  changed[29] ^= 0x20;
  EXPECT_EQ(Refusal(changed), "it is damaged: its checksum does not match");
}

}  // namespace
}  // namespace wellenfloh

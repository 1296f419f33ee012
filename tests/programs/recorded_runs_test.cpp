// Recorded games replayed: the same frames, sounds and pictures; a replay
// that departs from its recording stops at the first frame that differs.

#include "programs/recorded_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/sprite_table.h"
#include "machines/headless/headless_backend.h"
#include "pc/machine.h"
#include "programs/frame_trace.h"
#include "programs/sim_options.h"
#include "support/recorded_events.h"
#include "support/test_machine.h"
#include "support/build_folders.h"

namespace wellenfloh {
namespace {

using Kind = RecordedEvent::Kind;

// Opens and closes the information box, starts, moves, shoots and ends
// level 1 early with Esc; the game goes through the dragon and level 2 to
// its end.
const char kGame[] =
    "500:Right 1000:Enter 2000:x 3000:Left 4000:Enter "
    "40000:Down 40500:Right 41000:Space 41500:Up 42000:Plus 42500:Minus 45000:Esc";

// What one run left behind, whether recorded or replayed. ExpectAlike compares Code, Trace,
// Speaker and Last; the tests check Errors and StageEndMicros themselves.
struct GameRun {
  int Code = 0;
  std::string Trace;
  std::vector<SpeakerChange> Speaker;
  Screen::Page Last{};
  std::string Errors;
  std::vector<uint8_t> Recorded;  // the recording, if it was recorded
  // Time on the stage's clock, which runs shorter than the recorded time when a viewer speeds the
  // replay up.
  int64_t StageEndMicros = 0;
};

// The start time is in microseconds since midnight and defaults to noon, far from the change of
// day.
HeadlessBackend::Options Script(const std::string& script,
                                int64_t startTimeOfDay = 12LL * 3600 * 1000000) {
  HeadlessBackend::Options options;
  std::string error;
  EXPECT_TRUE(ParseKeyScript(script, options.Keys, error)) << error;
  options.StartTimeOfDayMicros = startTimeOfDay;
  return options;
}

// A file that cannot be opened reads as an empty string, with no error.
std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Runs the program on platform (over the headless stage) by run, and
// gathers what it showed and sounded.
template <typename RunOn>
GameRun Watched(HeadlessBackend& stage, Backend& platform, RunOn run) {
  Machine machine(platform);
  machine.Console = [](std::string_view) {};
  testing::internal::CaptureStderr();
  GameRun result;
  // The trace goes to a fixed name in the current folder, so it is read back right after the run,
  // before another run can write there. A run that gives no exit code counts as -1.
  result.Code = run(machine, RunWatch{stage, "trace.jsonl", "test"}).value_or(-1);
  result.Errors = testing::internal::GetCapturedStderr();
  result.Trace = Text("trace.jsonl");
  result.Speaker = stage.SpeakerLog();
  result.Last = machine.Display.Visible();
  result.StageEndMicros = stage.NowMicros();
  return result;
}

GameRun Recorded(HeadlessBackend::Options options) {
  HeadlessBackend stage(std::move(options));
  // The recorder sits between the program and the stage: the machine talks to the recorder, which
  // notes what passes. The bytes are taken after the run has returned, so they include how it
  // ended.
  RecordingBackend recorder(stage, kGameVersion, SpriteFilesChecksum());
  GameRun run = Watched(stage, recorder, [&](Machine& m, const RunWatch& w) {
    return RunRecorded(m, recorder, Traced(w));
  });
  run.Recorded = recorder.Recorded().Bytes();
  return run;
}

// The keys in stageOptions are the viewer's, not the game's; the game's own input comes out of the
// recording.
GameRun Replayed(Recording recording, HeadlessBackend::Options stageOptions = {},
                 std::vector<int>* speedsTold = nullptr) {
  HeadlessBackend stage(std::move(stageOptions));
  ReplayBackend replay(std::move(recording), stage, 1, "test");
  // Set before the run starts, so that no speed change goes untold.
  if (speedsTold != nullptr) {
    replay.OnSpeedChange([speedsTold](int speed) { speedsTold->push_back(speed); });
  }
  return Watched(stage, replay,
                 [&](Machine& m, const RunWatch& w) { return RunReplayed(m, replay, Traced(w)); });
}

Recording Read(const std::vector<uint8_t>& bytes) {
  Recording recording;
  std::string error;
  EXPECT_TRUE(ParseRecording(bytes.data(), bytes.size(), recording, error)) << error;
  return recording;
}

// A recording of these events, as a file holds them.
Recording Holding(const std::vector<RecordedEvent>& events) {
  RecordingEncoder encoder({kGameVersion, 0, 0});
  for (const RecordedEvent& event : events) encoder.Add(event);
  return Read(encoder.Bytes());
}

// Two missing traces would compare as equal, hence the check that the recorded one is not empty.
// The logs must have the same length before the loop indexes both. Traces and pages are compared
// inside EXPECT_TRUE so that a failure prints a short message, not their whole contents.
void ExpectAlike(const GameRun& replayed, const GameRun& recorded) {
  EXPECT_EQ(replayed.Code, recorded.Code);
  EXPECT_FALSE(recorded.Trace.empty());
  EXPECT_TRUE(replayed.Trace == recorded.Trace) << "the frame traces differ";
  ASSERT_EQ(replayed.Speaker.size(), recorded.Speaker.size());
  for (size_t i = 0; i < recorded.Speaker.size(); ++i) {
    EXPECT_EQ(replayed.Speaker[i].Micros, recorded.Speaker[i].Micros) << i;
    EXPECT_EQ(replayed.Speaker[i].Hz, recorded.Speaker[i].Hz) << i;
  }
  EXPECT_TRUE(replayed.Last == recorded.Last) << "the last pages differ";
}

TEST(RecordedRuns, AWholeGameReplaysBitForBitAtNoonAndAcrossMidnight) {
  test::GameFolder folder(test::kGameDir);
  // The second start is 23:59:30, so midnight passes 30 s into a script whose last key comes at 45
  // s.
  for (const int64_t startTimeOfDay :
       {12LL * 3600 * 1000000, (23LL * 3600 + 59 * 60 + 30) * 1000000}) {
    const GameRun recorded = Recorded(Script(kGame, startTimeOfDay));
    EXPECT_EQ(recorded.Code, 0);
    EXPECT_NE(recorded.Trace.find("\"loop\":\"fight\""), std::string::npos);
    EXPECT_LT(recorded.Recorded.size(), 100000u);
    const GameRun replayed = Replayed(Read(recorded.Recorded));
    ExpectAlike(replayed, recorded);
    EXPECT_EQ(replayed.Errors, "");
  }
}

// The machine stops the run at 20 s with exit code 124, and the recording closes with a MachineEnd
// event. The replay must come to the same code from that event, as its own stage has no limit set.
TEST(RecordedRuns, AnEndByTheMachineReplaysToTheSameCall) {
  test::GameFolder folder(test::kGameDir);
  HeadlessBackend::Options options = Script("500:Right 1000:Enter 2000:x");
  options.UntilMs = 20000;
  const GameRun recorded = Recorded(options);
  EXPECT_EQ(recorded.Code, 124);
  const Recording recording = Read(recorded.Recorded);
  EXPECT_EQ(test::EventsOf(recording).back().What, Kind::MachineEnd);
  GameRun replayed = Replayed(recording);
  ExpectAlike(replayed, recorded);
  EXPECT_EQ(replayed.Errors, "");
  // The sim's --until of a replay ends it the same way, and that is no departure.
  HeadlessBackend::Options stop;
  stop.UntilMs = 5000;
  replayed = Replayed(recording, stop);
  EXPECT_EQ(replayed.Code, 124);
  EXPECT_EQ(replayed.Errors.find("departs"), std::string::npos);
}

TEST(RecordedRuns, OtherSpriteFilesDepartAtTheFirstFrameThatDiffers) {
  test::GameFolder folder(test::kGameDir);
  const GameRun game = Recorded(Script(kGame));
  // One of the pictures looks different.
  std::vector<char> jellyfish(kSpriteFiles[Spr06].Bytes);
  std::ifstream("06.SPR", std::ios::binary)
      .read(jellyfish.data(), static_cast<long>(jellyfish.size()));
  // The first six bytes and the file's length stay as they are; inverting the rest makes each of
  // those bytes differ.
  for (size_t i = 6; i < jellyfish.size(); ++i) jellyfish[i] = static_cast<char>(~jellyfish[i]);
  std::ofstream("06.SPR", std::ios::binary)
      .write(jellyfish.data(), static_cast<long>(jellyfish.size()));
  // The same script is recorded again with the changed picture. Where the two recordings' Frame
  // values first differ is where a replay of the first one has to depart.
  const Recording recording = Read(game.Recorded), other = Read(Recorded(Script(kGame)).Recorded);
  std::vector<int64_t> frames, otherFrames;
  for (const RecordedEvent& e : test::EventsOf(recording)) {
    if (e.What == Kind::Frame) frames.push_back(e.Value);
  }
  for (const RecordedEvent& e : test::EventsOf(other)) {
    if (e.What == Kind::Frame) otherFrames.push_back(e.Value);
  }
  const auto first =
      std::mismatch(frames.begin(), frames.end(), otherFrames.begin(), otherFrames.end());
  ASSERT_NE(first.first, frames.end());
  // Frames count from 1 in the message, so a mismatch at index 0 is frame 1.
  const auto frame = first.first - frames.begin() + 1;

  const GameRun replayed = Replayed(recording);
  EXPECT_EQ(replayed.Code, ReplayBackend::kDepartureExitCode);
  EXPECT_EQ(replayed.Errors,
            "test: replay departs from the recording at frame " + std::to_string(frame) + "\n");
}

TEST(RecordedRuns, WhatTheRecordingDoesNotHoldIsADeparture) {
  test::GameFolder folder(test::kGameDir);
  // The display opened, and then the program ended: but it reads the clock.
  GameRun replayed = Replayed(Holding({{Kind::Display, 1, 0, {}}, {Kind::ProgramEnd, 0, 0, {}}}));
  EXPECT_EQ(replayed.Code, ReplayBackend::kDepartureExitCode);
  EXPECT_EQ(replayed.Errors, "test: replay departs from the recording at frame 1\n");
  // A recording that ends before the program does.
  std::vector<RecordedEvent> events = test::EventsOf(Read(
      Recorded(Script("500:Right 1000:Enter 2000:x 3000:Right 3500:Right 4000:Enter")).Recorded));
  // Takes out 39 events but keeps the last, so the recording still has an end, only too early.
  // That makes it a departure; a recording without its end is reported as cut off instead.
  events.erase(events.end() - 40, events.end() - 1);
  replayed = Replayed(Holding(events));
  EXPECT_EQ(replayed.Code, ReplayBackend::kDepartureExitCode);
  EXPECT_NE(replayed.Errors.find("departs from the recording at frame"), std::string::npos);
}

TEST(RecordedRuns, PlusAndMinusOnTheStageChangeTheSpeedAndAnyOtherKeyEndsTheReplay) {
  test::GameFolder folder(test::kGameDir);
  const GameRun recorded = Recorded(Script(kGame));
  HeadlessBackend::Options stage;
  // These keys double the speed to 2, double it again to 4, then halve it to 2. The Plus and Minus
  // within kGame belong to the recorded game and must not show up in speedsTold.
  stage.Keys = {{1000, {'+', 0x4E}}, {2000, {'+', 0x4E}}, {3000, {'-', 0x4A}}};
  std::vector<int> speedsTold;
  GameRun replayed = Replayed(Read(recorded.Recorded), stage, &speedsTold);
  EXPECT_EQ(replayed.Code, 0);
  // For the stage's mark.
  EXPECT_EQ(speedsTold, (std::vector<int>{2, 4, 2}));
  EXPECT_TRUE(replayed.Last == recorded.Last);
  // 1 s of the stage at 1x, 1 s at 2x, 1 s at 4x, the rest at 2x.
  const int64_t expected = 3000000 + (recorded.StageEndMicros - 7000000) / 2;
  EXPECT_NEAR(static_cast<double>(replayed.StageEndMicros), static_cast<double>(expected),
              200000.0);

  // Leaving early is no error: the code is 0 and stderr stays empty. The small trace shows that
  // the replay did stop.
  stage.Keys = {{3000, {'x', 0}}};
  replayed = Replayed(Read(recorded.Recorded), stage);
  EXPECT_EQ(replayed.Code, 0);
  EXPECT_EQ(replayed.Errors, "");
  EXPECT_LT(replayed.Trace.size(), 40u * 1000);
}

// The information box left open for ten minutes: the viewer's keys act at
// once in the recorded wait, and a speed takes the rest of it.
TEST(RecordedRuns, TheViewersKeysActAtOnceInALongRecordedWait) {
  test::GameFolder folder(test::kGameDir);
  // The box opened at 1 s is closed only at 600 s, which gives one recorded wait of almost ten
  // minutes.
  const GameRun recorded =
      Recorded(Script("500:Right 1000:Enter 600000:x 601000:Right 601500:Right 602000:Enter"));
  ASSERT_GT(recorded.StageEndMicros, 600000000);
  HeadlessBackend::Options stage;
  stage.Keys = {{5000, {'x', 0}}};
  GameRun replayed = Replayed(Read(recorded.Recorded), stage);
  EXPECT_EQ(replayed.Code, 0);
  // The key may be noticed one slice late at most, though the recorded wait has minutes left to
  // run.
  EXPECT_LE(replayed.StageEndMicros, 5000000 + ReplayBackend::kViewerSliceMicros);

  stage.Keys = {{5000, {'+', 0x4E}}};
  replayed = Replayed(Read(recorded.Recorded), stage);
  EXPECT_EQ(replayed.Code, recorded.Code);
  // 5 s at 1x, the rest at 2x.
  const int64_t expected = 5000000 + (recorded.StageEndMicros - 5000000) / 2;
  EXPECT_NEAR(static_cast<double>(replayed.StageEndMicros), static_cast<double>(expected),
              200000.0);
}

// The recording of a run as far as it went: the recorder killed, or saved
// during the run.
TEST(RecordedRuns, ARecordingCutAnywhereInItsLastSecondsReplaysUpToItsLastFrame) {
  test::GameFolder folder(test::kGameDir);
  const GameRun recorded = Recorded(Script(kGame));
  const std::vector<uint8_t>& whole = recorded.Recorded;
  std::vector<std::string> frames;  // the trace's lines
  for (size_t at = 0, end; (end = recorded.Trace.find('\n', at)) != std::string::npos;
       at = end + 1) {
    frames.push_back(recorded.Trace.substr(at, end + 1 - at));
  }
  // About the last five seconds of play; a cut in every fifth frame is
  // replayed.
  size_t lastHeld = frames.size();
  // Cuts off 1 to 899 bytes, one more each time. Adding 900 to size, rather than subtracting it
  // from the whole, keeps the unsigned numbers from wrapping below zero.
  for (size_t size = whole.size() - 1; size + 900 > whole.size(); --size) {
    Recording cut;
    std::string error;
    ASSERT_TRUE(ParseRecording(whole.data(), size, cut, error)) << size << ": " << error;
    const std::vector<RecordedEvent> events = test::EventsOf(cut);
    const auto held =
        static_cast<size_t>(std::count_if(events.begin(), events.end(), [](const RecordedEvent& e) {
          return e.What == Kind::Frame;
        }));
    // One missing byte is enough to lose the recording's end.
    EXPECT_FALSE(cut.Ended);
    EXPECT_LE(held, lastHeld);
    // A byte less may cost one frame at most, so held is either lastHeld or one below it.
    EXPECT_GE(held + 1, lastHeld) << "a cut lost more than a frame, at " << size;
    // Replays only at the first cut that loses a frame. When held falls from 301 to 300 the cut is
    // replayed; shorter cuts that still hold 300 are passed over.
    if (held + 1 == lastHeld && held % 5 == 0) {
      const GameRun replayed = Replayed(std::move(cut));
      EXPECT_EQ(replayed.Code, ReplayBackend::kCutOffExitCode);
      EXPECT_EQ(replayed.Errors, "test: the recording ends at frame " + std::to_string(held) +
                                     ", before the run did\n");
      // The replay must write exactly the first held lines of the recorded trace, with nothing of
      // the frame that was cut.
      std::string expected;
      for (size_t n = 0; n < held; ++n) expected += frames[n];
      EXPECT_TRUE(replayed.Trace == expected) << "the trace differs, cut at " << size;
    }
    lastHeld = held;
  }
  // Shows that the cuts went back over more than 20 frames, so several of them were replayed.
  EXPECT_LT(lastHeld + 20, frames.size());
}

// Without --until the parsed options carry a bound of 14400000 ms, which is four hours. The only
// key comes at 500 ms and the run does not end by itself, so the bound has to stop it, with the
// same code 124 as --until.
TEST(RecordedRuns, TheSimStopsARunWithoutUntilAtItsBound) {
  test::GameFolder folder(test::kGameDir);
  SimOptions options;
  std::string error;
  ASSERT_TRUE(ParseSimOptions({"--keys", "500:Right"}, options, error)) << error;
  ASSERT_EQ(options.Machine.BoundMs, kSimBoundMs);
  testing::internal::CaptureStderr();
  const test::RunResult run = test::RunHeadless(options.Machine);
  EXPECT_EQ(run.Code, 124);
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "wellenfloh-sim: stopped at 14400000 ms: reached 14400000 ms, where a run without --until "
      "ends\n");
}

}  // namespace
}  // namespace wellenfloh

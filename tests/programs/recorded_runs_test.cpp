// Recorded games replayed: the same frames, sounds and pictures; a replay
// that departs from its recording stops at the first frame that differs.

#include "programs/recorded_runs.h"

#include <gtest/gtest.h>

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

namespace wellenfloh {
namespace {

using Kind = RecordedEvent::Kind;

// Opens and closes the information box, starts, moves, shoots and ends
// level 1 early with Esc; the game goes through the dragon and level 2 to
// its end.
const char kGame[] =
    "500:Right 1000:Enter 2000:x 3000:Left 4000:Enter "
    "40000:Down 40500:Right 41000:Space 41500:Up 42000:Plus 42500:Minus 45000:Esc";

struct GameRun {
  int Code = 0;
  std::string Trace;
  std::vector<SpeakerChange> Speaker;
  Screen::Page Last{};
  std::string Errors;
};

HeadlessBackend::Options Script(const std::string& script, int64_t startTimeOfDay = 12LL * 3600 * 1000000) {
  HeadlessBackend::Options options;
  std::string error;
  EXPECT_TRUE(ParseKeyScript(script, options.Keys, error)) << error;
  options.StartTimeOfDayMicros = startTimeOfDay;
  return options;
}

std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The game's sprite files in a folder that is the current directory.
struct GameFolder {
  GameFolder() {
    for (const SpriteFile& sprite : kSpriteFiles) {
      std::filesystem::copy_file(std::filesystem::path(WELLENFLOH_GAME_DIR) / sprite.Name,
                                 dir.Path() / sprite.Name);
    }
  }
  test::TempDir dir;
};

// Runs the program on platform (over the headless stage) by run, and
// gathers what it showed and sounded.
template <typename RunOn>
GameRun Watched(HeadlessBackend& stage, Backend& platform, RunOn run) {
  Machine machine(platform);
  machine.Console = [](std::string_view) {};
  testing::internal::CaptureStderr();
  GameRun result;
  result.Code = run(machine, RunWatch{stage, "trace.jsonl", "test"}).value_or(-1);
  result.Errors = testing::internal::GetCapturedStderr();
  result.Trace = Text("trace.jsonl");
  result.Speaker = stage.SpeakerLog();
  result.Last = machine.Display.Visible();
  return result;
}

GameRun Recorded(HeadlessBackend::Options options, const std::string& path) {
  HeadlessBackend stage(std::move(options));
  RecordingBackend recorder(stage, "test");
  return Watched(stage, recorder, [&](Machine& m, const RunWatch& w) {
    EXPECT_TRUE(recorder.Start(path, kGameVersion, SpriteFilesChecksum()));
    return RunRecorded(m, recorder, w);
  });
}

GameRun Unrecorded(HeadlessBackend::Options options) {
  HeadlessBackend stage(std::move(options));
  return Watched(stage, stage, [&](Machine& m, const RunWatch& w) {
    return RunTraced(m, stage, w.TracePath, w.Program);
  });
}

GameRun Replayed(Recording recording, HeadlessBackend::Options stageOptions = {}) {
  HeadlessBackend stage(std::move(stageOptions));
  ReplayBackend replay(std::move(recording), stage, 1, "test");
  return Watched(stage, replay, [&](Machine& m, const RunWatch& w) { return RunReplayed(m, replay, w); });
}

Recording Read(const std::string& path) {
  Recording recording;
  std::string error;
  EXPECT_TRUE(ReadRecording(path, recording, error)) << error;
  return recording;
}

// A recording of these events, as a file holds them.
Recording Holding(const std::vector<RecordedEvent>& events) {
  RecordingWriter writer;
  std::string error;
  EXPECT_TRUE(writer.Open("held.wfr", {kGameVersion, 0, 0}, error)) << error;
  for (const RecordedEvent& event : events) writer.Add(event);
  return Read("held.wfr");
}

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
  GameFolder folder;
  for (const int64_t startTimeOfDay : {12LL * 3600 * 1000000, (23LL * 3600 + 59 * 60 + 30) * 1000000}) {
    const GameRun recorded = Recorded(Script(kGame, startTimeOfDay), "game.wfr");
    EXPECT_EQ(recorded.Code, 0);
    EXPECT_NE(recorded.Trace.find("\"loop\":\"fight\""), std::string::npos);
    EXPECT_LT(std::filesystem::file_size("game.wfr"), 100000u);
    const GameRun replayed = Replayed(Read("game.wfr"));
    ExpectAlike(replayed, recorded);
    EXPECT_EQ(replayed.Errors, "");
  }
}

TEST(RecordedRuns, AnEndByTheMachineReplaysToTheSameCall) {
  GameFolder folder;
  HeadlessBackend::Options options = Script("500:Right 1000:Enter 2000:x");
  options.UntilMs = 20000;
  const GameRun recorded = Recorded(options, "stopped.wfr");
  EXPECT_EQ(recorded.Code, 124);
  const Recording recording = Read("stopped.wfr");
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
  GameFolder folder;
  Recorded(Script(kGame), "game.wfr");
  // One of the pictures looks different.
  std::vector<char> jellyfish(kSpriteFiles[Spr06].Bytes);
  std::ifstream("06.SPR", std::ios::binary).read(jellyfish.data(), static_cast<long>(jellyfish.size()));
  for (size_t i = 6; i < jellyfish.size(); ++i) jellyfish[i] = static_cast<char>(~jellyfish[i]);
  std::ofstream("06.SPR", std::ios::binary).write(jellyfish.data(), static_cast<long>(jellyfish.size()));
  Recorded(Script(kGame), "other.wfr");

  const Recording recording = Read("game.wfr"), other = Read("other.wfr");
  std::vector<int64_t> frames, otherFrames;
  for (const RecordedEvent& e : test::EventsOf(recording)) {
    if (e.What == Kind::Frame) frames.push_back(e.Value);
  }
  for (const RecordedEvent& e : test::EventsOf(other)) {
    if (e.What == Kind::Frame) otherFrames.push_back(e.Value);
  }
  const auto first = std::mismatch(frames.begin(), frames.end(), otherFrames.begin(), otherFrames.end());
  ASSERT_NE(first.first, frames.end());
  const auto frame = first.first - frames.begin() + 1;

  const GameRun replayed = Replayed(recording);
  EXPECT_EQ(replayed.Code, ReplayBackend::kDepartureExitCode);
  EXPECT_EQ(replayed.Errors,
            "test: replay departs from the recording at frame " + std::to_string(frame) + "\n");
}

TEST(RecordedRuns, WhatTheRecordingDoesNotHoldIsADeparture) {
  GameFolder folder;
  // The display opened, and then the program ended: but it reads the clock.
  Recording recording = Holding({{Kind::Display, 1, 0, {}}, {Kind::ProgramEnd, 0, 0, {}}});
  GameRun replayed = Replayed(recording);
  EXPECT_EQ(replayed.Code, ReplayBackend::kDepartureExitCode);
  EXPECT_EQ(replayed.Errors, "test: replay departs from the recording at frame 1\n");
  // A recording that ends before the program does.
  Recorded(Script("500:Right 1000:Enter 2000:x 3000:Right 3500:Right 4000:Enter"), "ende.wfr");
  std::vector<RecordedEvent> events = test::EventsOf(Read("ende.wfr"));
  events.erase(events.end() - 40, events.end() - 1);
  replayed = Replayed(Holding(events));
  EXPECT_EQ(replayed.Code, ReplayBackend::kDepartureExitCode);
  EXPECT_NE(replayed.Errors.find("departs from the recording at frame"), std::string::npos);
}

TEST(RecordedRuns, AKeyTypedOnTheStageEndsTheReplay) {
  GameFolder folder;
  Recorded(Script(kGame), "game.wfr");
  HeadlessBackend::Options stage;
  stage.Keys = {{3000, {'x', 0}}};
  const GameRun replayed = Replayed(Read("game.wfr"), stage);
  EXPECT_EQ(replayed.Code, 0);
  EXPECT_EQ(replayed.Errors, "");
  EXPECT_LT(replayed.Trace.size(), 40u * 1000);
}

TEST(RecordedRuns, AFullDiskPlaysOnUnrecorded) {
  GameFolder folder;
  const GameRun recorded = Recorded(Script(kGame), "/dev/full");
  EXPECT_EQ(recorded.Errors,
            "test: cannot write the recording /dev/full (No space left on device); the game goes on "
            "unrecorded\n");
  ExpectAlike(recorded, Unrecorded(Script(kGame)));
}

TEST(RecordedRuns, TheSimStopsARunWithoutUntilAtItsBound) {
  GameFolder folder;
  SimOptions options;
  std::string error;
  ASSERT_TRUE(ParseSimOptions({"--keys", "500:Right"}, options, error)) << error;
  ASSERT_EQ(options.Machine.BoundMs, kSimBoundMs);
  testing::internal::CaptureStderr();
  const test::RunResult run = test::RunHeadless(options.Machine);
  EXPECT_EQ(run.Code, 124);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "wellenfloh-sim: stopped at 14400000 ms: reached 14400000 ms, where a run without --until "
            "ends\n");
}

}  // namespace
}  // namespace wellenfloh

// The best runs kept: proven by their replays, ranked, kept in one piece
// whatever becomes of the program while keeping, and read past a damaged
// entry.

#include "programs/best_runs.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_machine.h"
#include "support/build_folders.h"

namespace wellenfloh {
namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A recording of the sim's run with keys, and the score of its last frame.
struct SimGame {
  std::vector<uint8_t> File;
  std::string LastFrame;
};

SimGame Recorded(const std::string& keys, const std::string& dir) {
  const std::string file = dir + "/game.wfr", trace = dir + "/trace.jsonl";
  const std::string command = "cd '" + std::string(test::kGameDir) +
                              "' && ./wellenfloh-sim --keys '" + keys + "' --record " + file +
                              " --trace " + trace + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(trace);
  SimGame game{ReadBytes(file), ""};
  for (std::string line; std::getline(in, line);) game.LastFrame = line;
  return game;
}

std::string ScoreOf(const std::string& frame) {
  const size_t at = frame.find("\"score\":") + 8;
  return frame.substr(at, frame.find_first_of(",}", at) - at);
}

class BestRunsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::chdir(test::kGameDir), 0); }

  BestRun Proven(const std::vector<uint8_t>& file, int64_t date) {
    std::string error;
    const std::optional<ProvenRun> proof = ProveRecording(file, "test", error);
    EXPECT_TRUE(proof) << error;
    return {proof.value_or(ProvenRun{}), date};
  }

  test::TempDir dir_;
  const std::string folder_ = (dir_.Path() / "best").string();
  BestRuns best_{folder_, "test"};
  std::string error_;
  std::vector<BestRun> runs_;
};

// Each run's score is its replay's, the same as the sim's trace ends with;
// the list ranks by score, then the shorter game, then the earlier date, and
// a run kept twice is one.
TEST_F(BestRunsTest, KeepsProvenRunsInRankOrder) {
  const SimGame over = Recorded("1000:Enter", dir_.Path().string());
  const SimGame both = Recorded("1000:Enter 20000:Esc", dir_.Path().string());
  EXPECT_EQ(best_.Keep(Proven(over.File, 200), over.File, runs_, error_), std::optional<size_t>(0))
      << error_;
  EXPECT_EQ(best_.Keep(Proven(both.File, 100), both.File, runs_, error_).has_value(), true)
      << error_;
  EXPECT_FALSE(best_.Keep(Proven(both.File, 300), both.File, runs_, error_));
  EXPECT_EQ(runs_.size(), 2u);
  runs_ = best_.Load();
  ASSERT_EQ(runs_.size(), 2u);
  EXPECT_FALSE(RanksBefore(runs_[1], runs_[0]));
  for (const auto& [game, date] : {std::pair{&over, 200}, std::pair{&both, 100}}) {
    const BestRun& run = runs_[0].Date == date ? runs_[0] : runs_[1];
    EXPECT_EQ(run.Date, date);
    EXPECT_EQ(std::to_string(run.Proof.Score), ScoreOf(game->LastFrame));
    EXPECT_EQ(ReadBytes(best_.RecordingPath(run.Proof.Checksum)), game->File);
  }
  BestRun a{{}, 5}, b{{}, 6};
  a.Proof.Score = b.Proof.Score = 10;
  a.Proof.GameMs = 2000, b.Proof.GameMs = 1000;
  EXPECT_TRUE(RanksBefore(b, a));
  b.Proof.GameMs = 2000;
  EXPECT_TRUE(RanksBefore(a, b));
  b.Proof.Score = 11;
  EXPECT_TRUE(RanksBefore(b, a));
}

// A damaged line, a recording gone, and a recording that is not the one
// the line names are each skipped; the rest of the list stands.
TEST_F(BestRunsTest, ADamagedEntryIsSkippedNotTheList) {
  const SimGame over = Recorded("1000:Enter", dir_.Path().string());
  const SimGame both = Recorded("1000:Enter 20000:Esc", dir_.Path().string());
  const BestRun kept = Proven(over.File, 1);
  ASSERT_TRUE(best_.Keep(kept, over.File, runs_, error_)) << error_;
  const BestRun swapped = Proven(both.File, 2);
  ASSERT_TRUE(best_.Keep(swapped, both.File, runs_, error_)) << error_;
  std::ofstream(best_.RecordingPath(swapped.Proof.Checksum), std::ios::binary)
      .write(reinterpret_cast<const char*>(over.File.data()),
             static_cast<std::streamsize>(over.File.size()));
  std::ofstream(folder_ + "/best-runs_.txt", std::ios::app)
      << "garbage\n3 " << std::string(64, 'a') << "\n";
  runs_ = best_.Load();
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_EQ(runs_[0].Proof.Checksum, kept.Proof.Checksum);
}

// A program killed at any moment while keeping leaves a list that reads
// whole: every line it has names its recording, written in full.
TEST_F(BestRunsTest, AKillWhileKeepingLeavesTheListReadable) {
  std::vector<std::vector<uint8_t>> games;
  for (int start = 1000; start < 1000 + 12 * 150; start += 150) {
    games.push_back(Recorded(std::to_string(start) + ":Enter", dir_.Path().string()).File);
  }
  std::vector<BestRun> proven;
  for (const auto& game : games) proven.push_back(Proven(game, 1));
  for (int step = 0; step < 12; ++step) {
    const std::string folder = (dir_.Path() / ("best" + std::to_string(step))).string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      BestRuns best(folder, "test");
      std::string error;
      std::vector<BestRun> runs;
      for (size_t i = 0; i < games.size(); ++i) best.Keep(proven[i], games[i], runs, error);
      ::_exit(0);
    }
    ::usleep(static_cast<useconds_t>(step * 40000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::testing::internal::CaptureStderr();
    const std::vector<BestRun> runs = BestRuns(folder, "test").Load();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "")
        << "killed after " << step * 40 << " ms";
    EXPECT_LE(runs.size(), BestRuns::kKept);
  }
}

}  // namespace
}  // namespace wellenfloh

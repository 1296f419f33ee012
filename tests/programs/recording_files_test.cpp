// The game recorded to a file as it goes: killed, or on a full disk, it
// leaves a file that replays up to its last frame.

#include "programs/recording_files.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/run_observer.h"
#include "machines/headless/headless_backend.h"
#include "pc/machine.h"
#include "programs/recorded_runs.h"
#include "programs/sim_options.h"
#include "reliability/child_run.h"
#include "support/test_machine.h"
#include "support/build_folders.h"

namespace wellenfloh {
namespace {

namespace fs = std::filesystem;

const char kGame[] =
    "500:Right 1000:Enter 2000:x 3000:Left 4000:Enter 40000:Down 41000:Space 45000:Esc";

// Kills the process at the end of a frame, as SIGKILL or a power cut would.
class KillAtFrame : public RunObserver {
 public:
  explicit KillAtFrame(int frame) : frame_(frame) {}
  void FrameEnded(const char*, int16_t) override {
    if (++frames_ == frame_) ::raise(SIGKILL);
  }

 private:
  int frame_;
  int frames_ = 0;
};

std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The replay of path on the headless machine: its exit code and stderr.
std::pair<int, std::string> Replay(const std::string& path) {
  std::optional<Recording> recording = LoadRecording(path, "test");
  if (!recording) return {-1, ""};
  HeadlessBackend stage(HeadlessBackend::Options{});
  ReplayBackend replay(std::move(*recording), stage, 1, "test");
  Machine machine(replay);
  machine.Console = [](std::string_view) {};
  testing::internal::CaptureStderr();
  const int code = RunReplayed(machine, replay).value_or(-1);
  return {code, testing::internal::GetCapturedStderr()};
}

TEST(RecordingFiles, AKilledRecorderLeavesARecordingOfTheRunUpToItsLastFrame) {
  test::GameFolder folder(test::kGameDir);
  test::RunInChild([] {
    HeadlessBackend::Options options;
    std::string error;
    ParseKeyScript(kGame, options.Keys, error);
    HeadlessBackend machine(options);
    RecordingBackend recorder(machine, kGameVersion, SpriteFilesChecksum());
    RecordingToFile file(recorder, "test");
    if (!file.Open("killed.wfr")) return std::string("cannot record");
    KillAtFrame kill(300);
    ObserverScope killing(kill);
    Machine game(recorder);
    game.Console = [](std::string_view) {};
    RunRecorded(game, recorder);
    return std::string("not killed");
  });
  EXPECT_EQ(
      Replay("killed.wfr"),
      std::make_pair(ReplayBackend::kCutOffExitCode,
                     std::string("test: the recording ends at frame 300, before the run did\n")));
}

TEST(RecordingFiles, TheSimSaysSoWhenTheDiskIsFull) {
  test::GameFolder folder(test::kGameDir);
  const pid_t sim = ::fork();
  ASSERT_GE(sim, 0);
  if (sim == 0) {
    // What the sim writes beyond 4000 bytes finds the disk full.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4000, 4000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    (void)!::freopen("/dev/null", "w", stdout);
    (void)!::freopen("sim.err", "w", stderr);
    const std::string program = std::string(test::kGameDir) + "/wellenfloh-sim";
    ::execl(program.c_str(), program.c_str(), "--keys", kGame, "--record", "full.wfr",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(sim, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const auto [code, errors] = Replay("full.wfr");
  EXPECT_EQ(code, ReplayBackend::kCutOffExitCode);
  // The frame the sim names is the one the replay ends at.
  const std::string said = Text("sim.err");
  const size_t at = said.find("it holds the game up to frame ");
  ASSERT_NE(at, std::string::npos) << said;
  const std::string frame = said.substr(at + 30, said.find('\n', at) - at - 30);
  EXPECT_EQ(errors, "test: the recording ends at frame " + frame + ", before the run did\n");
}

}  // namespace
}  // namespace wellenfloh

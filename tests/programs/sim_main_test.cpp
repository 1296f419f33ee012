// wellenfloh-sim's outputs as a user meets them: each file asked for that
// cannot be written, or a time asked for that the run never reached, is said
// on stderr, and a file not written is a failure with its exit code.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "programs/standard_output.h"
#include "support/test_machine.h"
#include "support/build_folders.h"

namespace wellenfloh {
namespace {

struct SimRun {
  int Code = -1;
  std::string Stderr;
};

// Runs the sim of the game's folder with args, in the current directory,
// its stdout gone; files it writes beyond fileLimit bytes find the disk
// full.
SimRun RunSim(const std::vector<std::string>& args, rlim_t fileLimit = RLIM_INFINITY) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::freopen("/dev/null", "w", stdout) == nullptr ||
        ::freopen("sim.err", "w", stderr) == nullptr) {
      ::_exit(126);
    }
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{fileLimit, fileLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string program = std::string(test::kGameDir) + "/wellenfloh-sim";
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::ifstream in("sim.err", std::ios::binary);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, {std::istreambuf_iterator<char>(in), {}}};
}

// Each output on a full disk, and each at a named pipe that nobody reads
// (which would have held the sim up for good): a line naming it, and the
// code of lost output.
TEST(SimMain, AnOutputThatCannotBeWrittenIsAFailureWithItsCode) {
  test::GameFolder folder(test::kGameDir);
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  for (const char* output : {"--trace", "--wav", "--sound-log", "--final-shot"}) {
    for (const char* path : {"/dev/full", "pipe"}) {
      SCOPED_TRACE(std::string(output) + " " + path);
      const SimRun run = RunSim({"--until", "2000", output, path});
      // A trace that cannot be begun stops the sim before the run, as a
      // malformed option does.
      const bool unopened = output == std::string("--trace") && path == std::string("pipe");
      EXPECT_EQ(run.Code, unopened ? 2 : kOutputLostExitCode) << run.Stderr;
      EXPECT_NE(run.Stderr.find(std::string("cannot write ") + path), std::string::npos)
          << run.Stderr;
    }
  }
  const SimRun run = RunSim({"--until", "2000", "--shot", "1000:pipe"});
  EXPECT_EQ(run.Code, kOutputLostExitCode) << run.Stderr;
}

// Half a sound file is none: what was written of it is removed.
TEST(SimMain, AWavThatFindsTheDiskFullIsRemoved) {
  test::GameFolder folder(test::kGameDir);
  const SimRun run = RunSim({"--until", "10000", "--wav", "run.wav"}, 100000);
  EXPECT_EQ(run.Code, kOutputLostExitCode) << run.Stderr;
  EXPECT_NE(run.Stderr.find("cannot write run.wav: File too large"), std::string::npos)
      << run.Stderr;
  EXPECT_FALSE(std::filesystem::exists("run.wav"));
}

// A time the run never reached is said; the exit code stays the run's own.
TEST(SimMain, ATimeTheRunNeverReachedIsSaid) {
  test::GameFolder folder(test::kGameDir);
  SimRun run = RunSim({"--until", "1000", "--shot", "500:early.png", "--shot", "60000:minute.png"});
  EXPECT_EQ(run.Code, 124);
  EXPECT_TRUE(std::filesystem::exists("early.png"));
  EXPECT_NE(run.Stderr.find("the run ended at 1000 ms, before --shot 60000 (minute.png is not "
                            "written)"),
            std::string::npos)
      << run.Stderr;
  EXPECT_EQ(run.Stderr.find("--shot 500"), std::string::npos) << run.Stderr;
  // "Ende" from the menu: the game ends by itself, long before --until.
  run = RunSim({"--keys", "500:Right 600:Right 700:Enter", "--until", "600000"});
  EXPECT_EQ(run.Code, 0);
  EXPECT_NE(run.Stderr.find("before --until 600000"), std::string::npos) << run.Stderr;
}

// What the command line holds reaches the terminal as text, never as its
// commands.
TEST(SimMain, ControlBytesOfTheCommandLineAreNotEchoed) {
  test::TempDir dir;
  const SimRun run = RunSim({"--keys", "1000:\x1b[2J\x07"});
  EXPECT_EQ(run.Code, 2);
  EXPECT_NE(run.Stderr.find("\"1000:\\x1B[2J\\x07\""), std::string::npos) << run.Stderr;
  EXPECT_EQ(run.Stderr.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace wellenfloh

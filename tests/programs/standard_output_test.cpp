// Both programs with a standard output that nobody reads: no SIGPIPE ever
// kills them. --version, --help and the sim end with their code for it; the
// window plays on.

#include "programs/standard_output.h"
#include "support/build_folders.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace wellenfloh {
namespace {

// Starts a program of the game's folder there, its stdout a pipe whose
// reading end is closed, and its stderr gone; after stopAfterMs (if given)
// sends it SIGTERM. Its wait status.
int RunWithBrokenStdout(const std::vector<std::string>& args, int stopAfterMs = 0) {
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(STDERR_FILENO);
    if (::chdir(test::kGameDir) != 0) ::_exit(126);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(ends[1]);
  if (stopAfterMs > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(stopAfterMs));
    ::kill(child, SIGTERM);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

std::string Described(int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "exit code " + std::to_string(WEXITSTATUS(status));
}

TEST(StandardOutput, NobodyReadingEndsTheOutputsWithTheirCodeAndNoSignal) {
  const std::string lost = "exit code " + std::to_string(kOutputLostExitCode);
  for (const char* program : {"./wellenfloh", "./wellenfloh-sim"}) {
    for (const char* option : {"--version", "--help"}) {
      EXPECT_EQ(Described(RunWithBrokenStdout({program, option})), lost)
          << program << " " << option;
    }
  }
  EXPECT_EQ(Described(RunWithBrokenStdout({"./wellenfloh-sim", "--until", "3000"})), lost);
}

// The banner goes nowhere; the title plays on until SIGTERM ends it, with 0.
TEST(StandardOutput, TheWindowPlaysOnWhateverHappensToItsOutput) {
  EXPECT_EQ(Described(RunWithBrokenStdout({"./wellenfloh"}, 1500)), "exit code 0");
}

}  // namespace
}  // namespace wellenfloh

#include "board/verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "board/board_limits.h"
#include "machines/headless/headless_backend.h"

namespace wellenfloh {
namespace {

// wellenfloh-sim's exit code for a file that is no recording.
constexpr int kNoRecordingExitCode = 2;

// The recording in a new file of folder; its path, or empty.
std::string WriteWaiting(const std::string& folder, const std::vector<uint8_t>& recording) {
  std::string path = folder + "/upload-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return "";
  size_t written = 0;
  while (written < recording.size()) {
    const ssize_t n = ::write(fd, recording.data() + written, recording.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  ::close(fd);
  if (written == recording.size()) return path;
  ::unlink(path.c_str());
  return "";
}

// In the child, before the sim runs: only system calls, on the parent's
// memory, which vfork lends the child until it execs.
// The sim runs in its own folder, where a sim of the build tree finds its
// sprite files (an installed one finds the installation's anywhere).
[[noreturn]] void ExecSim(const char* sim, const char* folder, const char* path, const char* until,
                          int out) {
  if (::chdir(folder) != 0) ::_exit(127);
  const rlimit cpu{kVerifyCpuSeconds, kVerifyCpuSeconds};
  const rlimit noFiles{0, 0};
  ::setrlimit(RLIMIT_CPU, &cpu);
#ifndef __SANITIZE_ADDRESS__
  // AddressSanitizer's shadow takes terabytes of address space: a sim built
  // with it runs without this limit.
  const rlimit memory{kVerifyMemoryBytes, kVerifyMemoryBytes};
  ::setrlimit(RLIMIT_AS, &memory);
#endif
  ::setrlimit(RLIMIT_FSIZE, &noFiles);
  ::dup2(out, STDOUT_FILENO);
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, STDIN_FILENO);
  ::dup2(null, STDERR_FILENO);
  ::execl(sim, sim, "--verify", path, "--until", until, static_cast<char*>(nullptr));
  ::_exit(127);
}

}  // namespace

Verifier::Verifier(std::string sim, const std::string& folder, unsigned atOnce)
    : sim_(std::move(sim)),
      folder_(std::filesystem::absolute(folder).string()),
      slots_(atOnce < 1 ? 1 : atOnce) {}

Verification Verifier::Verify(const std::vector<uint8_t>& recording) {
  slots_.acquire();
  Verification result;
  result.What = Verification::NoRoom;
  const std::string path = WriteWaiting(folder_, recording);
  if (!path.empty()) {
    result = RunSim(path);
    ::unlink(path.c_str());
  }
  slots_.release();
  return result;
}

Verification Verifier::RunSim(const std::string& path) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  const std::string until = std::to_string(kLongestVerifiedGameMs);
  const std::string simFolder = std::filesystem::path(sim_).parent_path().string();
  // Not fork: copying the board's address space, its hundreds of threads'
  // stacks with it, and throwing the copy away at exec cost a third of a
  // verification.
  const pid_t child = ::vfork();
  if (child == 0) ExecSim(sim_.c_str(), simFolder.c_str(), path.c_str(), until.c_str(), pipeFds[1]);
  ::close(pipeFds[1]);
  if (child < 0) {
    ::close(pipeFds[0]);
    return {};
  }
  // The proof is one short line; more is no proof.
  std::string out;
  const auto giveUp = std::chrono::steady_clock::now() + kVerifyWallTime;
  bool late = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        giveUp - std::chrono::steady_clock::now());
    pollfd wait{pipeFds[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) == 0) {
      late = true;
      break;
    }
    char buffer[1024];
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0 || out.size() > 4096) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipeFds[0]);
  if (late) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  Verification result;
  if (late ||
      (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))) {
    result.What = Verification::TooCostly;
    return result;
  }
  if (!WIFEXITED(status)) return result;
  result.Code = WEXITSTATUS(status);
  if (result.Code == kNoRecordingExitCode) {
    result.What = Verification::NotARecording;
    return result;
  }
  if (result.Code == HeadlessBackend::kStoppedExitCode) {
    result.What = Verification::TooLong;
    return result;
  }
  result.Proof = nlohmann::json::parse(out, nullptr, false);
  if (result.Proof.is_object() && result.Proof.contains("score")) {
    result.What = Verification::Proven;
  }
  return result;
}

}  // namespace wellenfloh

/*
 * Forks a child that runs the work and sends its string back through a pipe, while the parent
 * collects it against a deadline. End of file marks the end of the report, and the exit status
 * then tells whether it was written whole.
 */
#include "reliability/child_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wellenfloh::test {

ChildRun RunInChild(const std::function<std::string()>& work, std::chrono::milliseconds limit) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  const pid_t child = ::fork();
  if (child < 0) return {};
  if (child == 0) {
    ::close(pipeEnds[0]);
    const std::string report = work();
    const bool written =
        ::write(pipeEnds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  // The parent has closed its own write end, since read would otherwise never see end of file.
  ChildRun run;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool done = false;
  while (!done) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd wait{pipeEnds[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
      ::kill(child, SIGKILL);
      break;
    }
    char buffer[4096];
    const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (n > 0) run.Report.append(buffer, static_cast<size_t>(n));
    done = n <= 0;
  }
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by SIGKILL did not exit, so ExitStatus stays -1.
  if (WIFEXITED(status)) run.ExitStatus = WEXITSTATUS(status);
  run.Ended = done && run.ExitStatus == 0;
  return run;
}

}  // namespace wellenfloh::test

#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace wellenfloh::test {

// Runs work in a child process within a time limit, so that a hang shows as
// a failure, and so that the child may change what the whole process
// shares (its user, its signal handlers) without touching the tests.
struct ChildRun {
  bool Ended = false;   // work returned in time and the child exited
  int ExitStatus = -1;  // the child's exit status, if it exited
  std::string Report;   // what work returned
};

// A child whose work cannot be done exits with this status and no report.
constexpr int kChildCannotRun = 77;

ChildRun RunInChild(const std::function<std::string()>& work,
                    std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace wellenfloh::test

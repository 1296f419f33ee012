#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace wellenfloh {

// Keeps what the libraries underneath print on stderr off the terminal for
// the life of the scope: looking for a display or a sound card, they print
// their own lines for every driver that finds nothing (ALSA's "cannot find
// card", Wayland's runtime folder), and the machine says in one line of its
// own what came of it.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace wellenfloh

#pragma once

namespace wellenfloh {

// Keeps what the libraries underneath print on stderr off the terminal for
// the life of the scope: looking for a display or a sound card, they print
// their own lines for every driver that finds nothing (ALSA's "cannot find
// card", Wayland's runtime folder), and the machine says in one line of its
// own what came of it.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace wellenfloh

#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace wellenfloh {

// Work that waits on the disk (a screenshot, a saved recording), done beside
// the game so that no frame of it ends late; its note, the words the window
// shows of it, is taken once it is there.
class NoteInBackground {
 public:
  // Work on its way at the end is given the time it takes on a working
  // disk, no more: a folder that hangs (a network share gone) must not keep
  // the program from ending.
  static constexpr std::chrono::seconds kGrace{2};

  ~NoteInBackground() { Wait(); }

  bool Busy() const { return work_.valid(); }
  // Starts work, unless work is still going on; false then.
  bool Start(std::function<std::string()> work) {
    if (Busy()) return false;
    std::packaged_task<std::string()> task(std::move(work));
    work_ = task.get_future();
    std::thread(std::move(task)).detach();
    return true;
  }
  // The note of the work, once, when it is done.
  std::optional<std::string> Done() {
    if (!Busy() || work_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      return std::nullopt;
    }
    return work_.get();
  }
  void Wait() {
    if (Busy()) work_.wait_for(kGrace);
  }

 private:
  std::future<std::string> work_;
};

}  // namespace wellenfloh

#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace wellenfloh {

// How many uploads each client (by its address) may make: a burst, then one
// every so often. Safe to call from several threads.
class UploadLimits {
 public:
  using Clock = std::chrono::steady_clock;
  UploadLimits(int burst, Clock::duration every) : burst_(burst), every_(every) {}

  // Whether client may upload now; if it may, the upload is counted.
  bool Take(const std::string& client, Clock::time_point now = Clock::now());

 private:
  // The clients' allowances, as the moment each would have a full burst
  // again; a client past it is forgotten.
  std::map<std::string, Clock::time_point> fullAt_;
  int burst_;
  Clock::duration every_;
  std::mutex mutex_;
};

}  // namespace wellenfloh

#include "board/upload_limits.h"

namespace wellenfloh {

bool UploadLimits::Take(const std::string& client, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Forget the clients whose allowance is full again, so that the map stays
  // as small as the clients of the last few minutes.
  for (auto it = fullAt_.begin(); it != fullAt_.end();) {
    it = it->second <= now ? fullAt_.erase(it) : std::next(it);
  }
  Clock::time_point& full = fullAt_.try_emplace(client, now).first->second;
  if (full < now) full = now;
  // Each upload moves the moment of a full allowance on by one interval.
  if (full + every_ - now > every_ * burst_) return false;
  full += every_;
  return true;
}

}  // namespace wellenfloh

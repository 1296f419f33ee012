#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "core/run_observer.h"
#include "pc/machine.h"

namespace wellenfloh::test {

// What the program holds on the heap for good once start-up and graphics are
// done: the sixteen sprites, the graphics driver and its work buffer.
uint32_t ResidentHeapBytes();
// The start box copy that lives through the frames of the sinking phase.
uint32_t StartBoxBytes();

// Watches a headless run frame by frame. After every paced frame the play
// record and the dragon's projectiles must be within their ranges and the
// heap must hold nothing but the resident blocks (and, while the start box
// sinks, its copy): a save-under block that outlives its effect, or one that
// is released twice, shows as a wrong free total.
class GameWatch : public RunObserver {
 public:
  // Watches the run for its own lifetime.
  explicit GameWatch(Machine& machine);
  GameWatch(const GameWatch&) = delete;
  GameWatch& operator=(const GameWatch&) = delete;

  // The first broken rule, with loop and frame; empty while all is well.
  const std::string& Failure() const { return failure_; }
  int64_t Frames() const { return frames_; }
  // Whether a frame of the named loop ("level", "fight", ...) has ended.
  bool Reached(const std::string& loop) const { return loops_.count(loop) != 0; }
  int16_t HighestPart() const { return highestPart_; }

  void FrameEnded(const char* loop, int16_t frame) override;
  void BossShotsLive(const BossShotTable* table) override { bossShots_ = table; }

 private:
  void Fail(const char* loop, int16_t frame, const std::string& what);

  Machine& machine_;
  std::string failure_;
  int64_t frames_ = 0;
  std::set<std::string> loops_;
  int16_t highestPart_ = 0;
  const BossShotTable* bossShots_ = nullptr;
  ObserverScope scope_{*this};
};

}  // namespace wellenfloh::test

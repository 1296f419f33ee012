#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "core/run_observer.h"

namespace wellenfloh::test {

// Calls a function at the end of every paced frame for as long as it lives.
class FrameHook : public RunObserver {
 public:
  using Hook = std::function<void(const char* loop, int16_t frame)>;

  explicit FrameHook(Hook hook) : hook_(std::move(hook)), scope_(*this) {}

  void FrameEnded(const char* loop, int16_t frame) override { hook_(loop, frame); }

 private:
  Hook hook_;
  ObserverScope scope_;
};

}  // namespace wellenfloh::test

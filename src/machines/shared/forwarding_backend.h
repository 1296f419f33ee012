#pragma once

#include <cstdint>

#include "pc/backend.h"

namespace wellenfloh {

// A machine that wraps another: every call goes on to the inner machine
// unless the wrapper overrides it, so that a wrapper names only what it
// changes (a recording, a replay, a log of the keys).
class ForwardingBackend : public Backend {
 public:
  explicit ForwardingBackend(Backend& inner) : inner_(inner) {}

  bool OpenDisplay() override { return inner_.OpenDisplay(); }
  void CloseDisplay() override { inner_.CloseDisplay(); }
  int64_t NowMicros() override { return inner_.NowMicros(); }
  int64_t StartTimeOfDayMicros() override { return inner_.StartTimeOfDayMicros(); }
  void WaitUntil(int64_t micros, const KeystrokeSink& keys) override {
    inner_.WaitUntil(micros, keys);
  }
  void WaitForKeystroke(const KeystrokeSink& keys) override { inner_.WaitForKeystroke(keys); }
  void PollKeystrokes(const KeystrokeSink& keys) override { inner_.PollKeystrokes(keys); }
  void KeysWaiting(bool waiting) override { inner_.KeysWaiting(waiting); }
  void SetSpeaker(uint16_t hz) override { inner_.SetSpeaker(hz); }
  void Present(const Screen& screen) override { inner_.Present(screen); }

 protected:
  Backend& Inner() { return inner_; }

 private:
  Backend& inner_;
};

}  // namespace wellenfloh

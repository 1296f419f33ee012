#include "machines/recording/recording_backend.h"

#include <gtest/gtest.h>

#include <vector>

namespace wellenfloh {
namespace {

// A machine that only notes what the program told it of the keyboard buffer.
class BufferWatcher : public Backend {
 public:
  bool OpenDisplay() override { return true; }
  void CloseDisplay() override {}
  int64_t NowMicros() override { return 0; }
  int64_t StartTimeOfDayMicros() override { return 0; }
  void WaitUntil(int64_t, const KeystrokeSink&) override {}
  void WaitForKeystroke(const KeystrokeSink&) override {}
  void PollKeystrokes(const KeystrokeSink&) override {}
  void KeysWaiting(bool waiting) override { told.push_back(waiting); }
  void SetSpeaker(uint16_t) override {}
  void Present(const Screen&) override {}

  std::vector<bool> told;
};

// Without it a held key would stop repeating while a game is recorded.
TEST(RecordingBackend, TellsTheMachineWhetherKeysWait) {
  BufferWatcher machine;
  RecordingBackend recorder(machine, "1.0.0", 0);
  recorder.KeysWaiting(true);
  recorder.KeysWaiting(false);
  EXPECT_EQ(machine.told, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace wellenfloh

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/backend.h"
#include "machines/shared/speaker_change.h"

namespace wellenfloh {

// A machine in virtual time: time passes only while the program waits, and
// then it passes at once, so a run of any length takes almost no wall time
// and the same script always gives the same run.
class HeadlessBackend : public Backend {
 public:
  // The exit code of a run stopped at UntilMs or BoundMs.
  static constexpr int kStoppedExitCode = 124;

  struct TimedKeystroke {
    int64_t Ms;
    Keystroke Key;
  };
  struct PageShown {
    int64_t Micros;
    int16_t Page;
  };

  struct Options {
    int64_t StartTimeOfDayMicros = 12LL * 3600 * 1000000;
    bool DisplayAvailable = true;
    std::vector<TimedKeystroke> Keys;  // in the order typed
    std::optional<int64_t> UntilMs;
    // Where a run that was given no UntilMs stops all the same, the same way.
    std::optional<int64_t> BoundMs;
  };

  explicit HeadlessBackend(Options options);

  // Runs action once virtual time has reached ms, before anything later.
  void At(int64_t ms, std::function<void()> action);

  bool OpenDisplay() override;
  void CloseDisplay() override;
  int64_t NowMicros() override { return now_; }
  int64_t StartTimeOfDayMicros() override { return options_.StartTimeOfDayMicros; }
  void WaitUntil(int64_t micros, const KeystrokeSink& keys) override;
  void WaitForKeystroke(const KeystrokeSink& keys) override;
  void PollKeystrokes(const KeystrokeSink& keys) override;
  void SetSpeaker(uint16_t hz) override;
  void Present(const Screen& screen) override;

  const std::vector<SpeakerChange>& SpeakerLog() const { return speaker_; }
  // Each change of the page that was presented, starting with the first.
  const std::vector<PageShown>& PagesShown() const { return pages_; }
  bool DisplayOpen() const { return displayOpen_; }

 private:
  struct Alarm {
    int64_t Micros;
    std::function<void()> Action;
  };
  // Moves virtual time to micros, delivering every keystroke and alarm due
  // by then in time order; stops the run at --until.
  void AdvanceTo(int64_t micros, const KeystrokeSink& keys);
  [[noreturn]] void StopRun(const std::string& why);

  Options options_;
  size_t nextKey_ = 0;
  std::vector<Alarm> alarms_;  // sorted by time, stable
  int64_t now_ = 0;
  bool displayOpen_ = false;
  std::vector<SpeakerChange> speaker_;
  std::vector<PageShown> pages_;
};

}  // namespace wellenfloh

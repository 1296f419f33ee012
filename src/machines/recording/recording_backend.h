#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "machines/recording/recording_file.h"
#include "machines/shared/forwarding_backend.h"

namespace wellenfloh {

// Any machine, recorded: everything the program observes of it is written to
// a recording in memory as it happens, from the start of the run. Keys the
// machine keeps for itself never cross the seam, so they are never
// recorded.
class RecordingBackend : public ForwardingBackend {
 public:
  RecordingBackend(Backend& inner, const std::string& gameVersion, uint32_t spriteChecksum)
      : ForwardingBackend(inner),
        encoder_({gameVersion, spriteChecksum, inner.StartTimeOfDayMicros()}) {}

  // The recording so far: a whole file up to the last frame.
  const RecordingEncoder& Recorded() const { return encoder_; }
  // sealed hears of every block the recording gains, a frame's or the end's.
  void OnBlock(std::function<void(const RecordingEncoder&)> sealed) { sealed_ = std::move(sealed); }

  // The checksum of the page at the end of a frame.
  void NoteFrame(uint32_t pageChecksum);
  // The program has ended by itself with code.
  void NoteProgramEnd(int code);

  bool OpenDisplay() override;
  int64_t NowMicros() override;
  void WaitUntil(int64_t micros, const KeystrokeSink& keys) override;
  void WaitForKeystroke(const KeystrokeSink& keys) override;
  void PollKeystrokes(const KeystrokeSink& keys) override;
  // The machine repeats held keys only into an empty buffer (it is told so
  // as before); the repeats it types are recorded like any other keystroke.

 private:
  void Add(const RecordedEvent& event);
  // Runs a call of the inner machine that takes keys, recording the keys it
  // delivers and an end of the program inside it.
  template <typename Call>
  void TakeKeys(const KeystrokeSink& keys, Call call);

  RecordingEncoder encoder_;
  std::function<void(const RecordingEncoder&)> sealed_;
  uint64_t calls_ = 0;
};

}  // namespace wellenfloh

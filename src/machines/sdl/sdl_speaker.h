#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "machines/shared/speaker_output.h"

namespace wellenfloh {

class SdlClock;

// The PC speaker on the sound card: the speaker's changes, stamped with the
// program's clock, played by the synthesizer from the card's callback.
class SdlSpeaker {
 public:
  explicit SdlSpeaker(const SdlClock& clock);
  ~SdlSpeaker();
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  // Opens the sound card once; without one the game plays silently, and says
  // so once.
  void Open();
  // Fades out what is sounding and lets the card play the fade before it
  // closes.
  void Close();
  void Set(uint16_t hz);
  // Silent while the machine is paused; the tone the program set sounds
  // again when it goes on.
  void Pause();
  void Resume();
  // The wave's height, of full scale.
  void SetLevel(float level);

  // The sound card went away (unplugged, or its server ended): the game
  // plays on silently. When a card comes back the speaker sounds on it
  // again, from the tone it stands at.
  void DeviceRemoved(uint32_t device);
  void DeviceAdded();
  // A sound server that ended and started again says nothing of it: while
  // the card is gone, the sound is started afresh every few seconds, called
  // from the machine's waits.
  void RetryIfGone();

  // Writes every change of the speaker to path as it happens, a line of the
  // system's monotonic clock in microseconds and the tone; for measuring
  // how late the sound comes out. False if path cannot be written.
  bool LogTo(const std::string& path);

 private:
  bool OpenDevice();
  static void Fill(void* self, uint8_t* stream, int bytes);

  const SdlClock& clock_;
  uint32_t device_ = 0;
  SpeakerOutput output_;
  int64_t blockMicros_ = 0;
  bool silenceReported_ = false;
  bool audioStarted_ = false;
  bool lost_ = false;  // the card went away while the game played
  std::ofstream log_;
  int64_t nextRetry_ = 0;  // on the machine's clock
};

}  // namespace wellenfloh

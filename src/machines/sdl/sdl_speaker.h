#pragma once

#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>

#include "machines/shared/speaker_output.h"

namespace wellenfloh {

class SdlClock;

// How much of the speaker the sound server is asked to hold: a tone is heard
// that much later. It starts at the least that plays without a gap on a
// quiet machine. Once the card's thread, which a player's game runs without
// real-time priority unless the desktop grants it, came so late that the
// sound ran dry, it holds the most at once, so that a busy machine has one
// gap and not one for each step; after some minutes without that it halves
// again, while the speaker is off, since a change makes a gap. With every
// core busy, 8 ms gave a gap every few seconds, 16 ms a few a minute, 24 ms
// one every few minutes, 32 ms none.
class ServerBuffer {
 public:
  static constexpr int kSmallestMs = 8;
  static constexpr int kLargestMs = 32;
  static constexpr int64_t kCalmMicros = 300000000;

  explicit ServerBuffer(int64_t nowMicros) : calmSince_(nowMicros) {}
  int Ms() const { return ms_; }
  // Whether the card, asking for a block of blockMicros at nowMicros and the
  // time before at lastMicros, found the server run dry: it played on from
  // what it held while the card's thread was away. The sound server gives
  // about half of what it is asked to hold to the sound card's own buffer,
  // so a thread away for longer than the block and that half left a gap
  // (with 8 ms the gaps heard came after requests 5 to 14 ms apart, most of
  // them under the 10.7 ms that the block and the whole 8 ms would take).
  bool RanDry(int64_t lastMicros, int64_t nowMicros, int64_t blockMicros) const {
    return nowMicros - lastMicros > blockMicros + int64_t{ms_} * 500;
  }
  // The size to have from nowMicros on, given whether the sound ran dry since
  // the last look and whether the speaker is off; true if it changed.
  bool Fit(int64_t nowMicros, bool ranDry, bool speakerOff);

 private:
  int ms_ = kSmallestMs;
  int64_t calmSince_;  // when the size last changed or the sound ran dry
};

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
  // Called from the machine's waits. A sound server that ended and started
  // again says nothing of it: while the card is gone, the sound is started
  // afresh every few seconds. While it is there, the sound server's buffer
  // follows how the card's thread keeps up.
  void RetryIfGone();

  // Writes every change of the speaker to path as it happens, a line of the
  // system's monotonic clock in microseconds and the tone; for measuring
  // how late the sound comes out. False if path cannot be written.
  bool LogTo(const std::string& path);

 private:
  bool OpenDevice();
  void CloseDevice();
  // The card is closed and tried again every few seconds.
  void LoseDevice();
  void FitServerBuffer();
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
  uint16_t hz_ = 0;        // what the speaker was set to last
  // The sound server's buffer, on real time, unless the player set
  // PULSE_LATENCY_MSEC.
  bool playerSetBuffer_;
  ServerBuffer buffer_;
  // When the card opened, and the card's thread's: when it asked last (real
  // time), and whether it found the server run dry since the machine last
  // looked.
  int64_t opened_ = 0, lastFill_ = 0;
  std::atomic<bool> ranDry_{false};
};

}  // namespace wellenfloh

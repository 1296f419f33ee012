#pragma once

#include <cstdint>

#include "machines/shared/speaker_output.h"

namespace wellenfloh {

// The synthesizer on the page's audio thread, as the program sees it: each
// call is handed on to it as it is made (speaker-worklet.js plays them).
class AudioThreadSpeaker {
 public:
  AudioThreadSpeaker(int sampleRate, int64_t latencyMicros);
  // A speaker that goes away falls silent there.
  ~AudioThreadSpeaker();
  AudioThreadSpeaker(const AudioThreadSpeaker&) = delete;
  AudioThreadSpeaker& operator=(const AudioThreadSpeaker&) = delete;

  void Change(int64_t stampMicros, uint16_t hz);
  void SetLevel(float level);
  void Silence();
  void Relink();
};

// The speaker as the page's Web Audio plays it. Browsers allow sound only
// after the player has pressed a key or clicked, so the speaker is heard
// from the page's start of its audio on; until then it keeps what the
// program set. The program's thread only tells the audio thread of each
// change, stamped with the page's clock; the synthesizer there renders the
// samples, the changes heard a fixed latency after their stamps.
class WebSpeaker {
 public:
  // A speaker made while the page's audio plays starts on it at once.
  WebSpeaker();

  void Set(uint16_t hz);
  // Silent while the machine is paused; the tone the program set sounds
  // again when it goes on.
  void Pause();
  void Resume();
  // The wave's height, of full scale.
  void SetLevel(float level);
  // The page's audio plays at sampleRate from now on.
  void Start(int sampleRate);

 private:
  // Tells the page when the speaker starts or stops sounding.
  void TellSounding();

  SpeakerOutputOf<AudioThreadSpeaker> output_;
  bool toldSounding_ = false;
};

}  // namespace wellenfloh

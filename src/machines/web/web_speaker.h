#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machines/shared/speaker_output.h"

namespace wellenfloh {

class WebClock;

// The speaker as the page's Web Audio plays it. Browsers allow sound only
// after the player has pressed a key or clicked, so the speaker is heard from
// the page's first request for samples on; until then it keeps silent. The
// page's audio thread asks for blocks of samples ahead of time, as a sound
// card does, and the program's thread renders them in its waits.
class WebSpeaker {
 public:
  explicit WebSpeaker(const WebClock& clock) : clock_(clock) {}

  void Set(uint16_t hz);
  // Silent while the machine is paused; the tone the program set sounds
  // again when it goes on.
  void Pause();
  void Resume();
  // The wave's height, of full scale.
  void SetLevel(float level);
  // The next count samples at sampleRate; valid until the next call.
  const float* Fill(int sampleRate, size_t count);

 private:
  // Tells the page when the speaker starts or stops sounding.
  void TellSounding();

  const WebClock& clock_;
  SpeakerOutput output_;
  bool toldSounding_ = false;
  std::vector<float> block_;
};

}  // namespace wellenfloh

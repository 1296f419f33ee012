#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "machines/shared/speaker_synth.h"

namespace wellenfloh {

// The speaker of a machine that plays it live, through a sound output that
// may come late or go away and come back (a browser's audio, allowed only
// after the first key; a sound card that is unplugged). What the program
// set, the loudness and the pause are kept while there is no output, and an
// output starts from them: a tone that is on sounds at once. Times are the
// program's clock. Not thread-safe, as LiveSpeaker is not.
//
// Live is what plays the output: a LiveSpeaker, or a stand-in for one on
// another thread that hands each call on to it (the page's audio thread).
template <class Live>
class SpeakerOutputOf {
 public:
  // An output at sampleRate, heard latencyMicros after the program's clock,
  // from nowMicros on.
  void Start(int sampleRate, int64_t latencyMicros, int64_t nowMicros) {
    speaker_.emplace(sampleRate, latencyMicros);
    speaker_->SetLevel(level_);
    if (!paused_) speaker_->Change(nowMicros, hz_);
  }
  void Stop() { speaker_.reset(); }
  bool Started() const { return speaker_.has_value(); }
  // Whether the program's tone is to be heard: set, and not paused.
  bool Sounding() const { return hz_ != 0 && !paused_; }

  void Set(int64_t nowMicros, uint16_t hz) {
    hz_ = hz;
    if (speaker_ && !paused_) speaker_->Change(nowMicros, hz);
  }
  // The wave's height, of full scale.
  void SetLevel(float level) {
    level_ = level;
    if (speaker_) speaker_->SetLevel(level);
  }
  // Silent while the machine is paused; the tone the program set sounds
  // again when it goes on.
  void Pause() {
    paused_ = true;
    Silence();
  }
  void Resume(int64_t nowMicros) {
    paused_ = false;
    if (!speaker_) return;
    speaker_->Relink();
    if (hz_ != 0) speaker_->Change(nowMicros, hz_);
  }
  // Silent from the next block on, for an output about to close.
  void Silence() {
    if (speaker_) speaker_->Silence();
  }
  // The output asks, at nowMicros, for the next count samples.
  void Fill(int64_t nowMicros, float* out, size_t count) { speaker_->Fill(nowMicros, out, count); }

 private:
  std::optional<Live> speaker_;
  uint16_t hz_ = 0;  // what the program set
  float level_ = 0;
  bool paused_ = false;
};

using SpeakerOutput = SpeakerOutputOf<LiveSpeaker>;

}  // namespace wellenfloh

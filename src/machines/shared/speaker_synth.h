#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "machines/shared/speaker_change.h"

namespace wellenfloh {

// The PC speaker as a player hears it: a band-limited square wave at the
// speaker's frequency, faded in and out over two milliseconds so that no tone
// starts or stops with a click, through a gentle low-pass like a small
// speaker cone. The same changes always give the same samples, however the
// rendering is split into blocks.
class SpeakerSynth {
 public:
  static constexpr int kDefaultRate = 48000;
  // The square wave's height, of the sample range's full scale.
  static constexpr float kDefaultLevel = 0.25f;

  explicit SpeakerSynth(int sampleRate = kDefaultRate);

  int SampleRate() const { return rate_; }
  // The synth's own time line: sample n is heard n / rate seconds after
  // sample 0. This is the time of the next sample to be rendered.
  int64_t NowMicros() const;

  // From micros on the speaker sounds hz, or is silent for 0. Changes come
  // in time order; one whose time has already been rendered takes effect at
  // the next sample.
  void Change(int64_t micros, uint16_t hz);
  // Drops the changes still to come and fades out from the next sample.
  void Silence();
  // The wave's height from now on, of full scale; it glides there over
  // 10 ms, so that turning the sound up or down does not click.
  void SetLevel(float level) { targetLevel_ = level; }

  void Render(float* out, size_t count);

 private:
  struct Pending {
    double Sample;  // where between the samples the change falls
    uint16_t Hz;
  };
  // late: how far, in samples, the sample now being made lies past the change.
  void Apply(uint16_t hz, double late);
  // Applies the changes whose time has come at the sample now to be made.
  void ApplyDueChanges();
  // How many of the next count samples come before the next change is due.
  size_t SamplesBeforeNextChange(size_t count) const;
  // Silent and settled: every sample is zero until the next change.
  bool AtRest() const;
  // Renders up to count samples with the speaker on (kSounding) or off,
  // fewer if the synth comes to rest; how many.
  template <bool kSounding>
  size_t RenderStretch(float* out, size_t count);

  int rate_;
  int64_t sample_ = 0;
  std::deque<Pending> pending_;
  double phase_ = 0;  // of the square wave, 0 <= phase < 1; high in the first half
  double step_ = 0;   // phase advance per sample
  bool sounding_ = false;
  float gain_ = 0;  // the fade, 0 silent to 1 full
  float gainStep_;
  float fadeLead_ = 0;  // how much more than a step the fade has gone this sample
  float lowPassCoefficient_;
  float lowPass_ = 0;
  float level_ = kDefaultLevel, targetLevel_ = kDefaultLevel;
  float levelStep_;
};

// The speaker played live. Changes are stamped with the program's clock and
// heard a fixed latency later, at exactly the spacing they were stamped with,
// however the sound card's requests for samples fall: the link from the
// program's clock to the synth's time line follows the card only by a slow
// slew, and jumps only when the two have drifted far apart (a stalled device).
// Not thread-safe: the caller serialises Change, Fill and Silence.
class LiveSpeaker {
 public:
  LiveSpeaker(int sampleRate, int64_t latencyMicros);

  // The speaker sounds hz (0: silent) from stampMicros on.
  void Change(int64_t stampMicros, uint16_t hz);
  // The sound card asks, at nowMicros, for the next count samples.
  void Fill(int64_t nowMicros, float* out, size_t count);
  // Silent from the next block on, whatever was stamped.
  void Silence();
  // The loudness, as the synth's SetLevel.
  void SetLevel(float level) { synth_.SetLevel(level); }
  // The program's clock stood still: the link to the card is made afresh at
  // the next block, so that stamps are heard the latency later again.
  void Relink() { linked_ = false; }
  // How many changes came after the time they were to be heard at, and
  // were heard at once instead.
  int64_t LateChanges() const { return late_; }

 private:
  void FollowCard(int64_t nowMicros, size_t count);

  SpeakerSynth synth_;
  int64_t latency_;
  std::vector<SpeakerChange> stamped_;  // since the last Fill
  bool linked_ = false;
  int64_t offset_ = 0;  // synth time = stamp + offset
  int64_t late_ = 0;
};

// A whole speaker log, from time 0 up to endMicros, as 16-bit samples: what
// the player would have heard of the run, SpeakerLogSamples of them. They
// are handed to write a block at a time, so that a run of any length needs
// the memory of one block; the rendering stops with false at the first block
// that write refuses.
using SampleBlockSink = std::function<bool(const int16_t* samples, size_t count)>;
int64_t SpeakerLogSamples(int64_t endMicros, int sampleRate = SpeakerSynth::kDefaultRate);
bool RenderSpeakerLog(const std::vector<SpeakerChange>& log, int64_t endMicros,
                      const SampleBlockSink& write, int sampleRate = SpeakerSynth::kDefaultRate);

}  // namespace wellenfloh

#include "machines/shared/speaker_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace wellenfloh {
namespace {

constexpr double kFadeSeconds = 0.002;
constexpr double kConeCutoffHz = 4000;  // where the little cone starts to roll off
constexpr double kLevelGlideSeconds = 0.010;
// Tones from here up are beyond hearing and beyond what the samples can carry.
constexpr uint16_t kHighestHz = 20000;
// Requests this much later than the link expects come from a stalled device.
constexpr int64_t kStalledMicros = 10000;

// The first sample at or after micros.
int64_t SampleAt(int64_t micros, int rate) { return (micros * rate + 999999) / 1000000; }

// The correction that turns the jump of a naive square wave at phase 0 into
// a band-limited step: t is the distance in phase from the jump.
double PolyBlep(double t, double step) {
  if (t < step) {
    t /= step;
    return t + t - t * t - 1;
  }
  if (t > 1 - step) {
    t = (t - 1) / step;
    return t * t + t + t + 1;
  }
  return 0;
}

}  // namespace

SpeakerSynth::SpeakerSynth(int sampleRate)
    : rate_(sampleRate),
      gainStep_(static_cast<float>(1 / (kFadeSeconds * sampleRate))),
      lowPassCoefficient_(
          static_cast<float>(1 - std::exp(-2 * 3.14159265358979 * kConeCutoffHz / sampleRate))),
      levelStep_(static_cast<float>(1 / (kLevelGlideSeconds * sampleRate))) {}

int64_t SpeakerSynth::NowMicros() const { return sample_ * 1000000 / rate_; }

void SpeakerSynth::Change(int64_t micros, uint16_t hz) {
  double at = std::max(static_cast<double>(micros) * rate_ / 1000000, static_cast<double>(sample_));
  if (!pending_.empty()) at = std::max(at, pending_.back().Sample);
  pending_.push_back({at, hz});
}

void SpeakerSynth::Silence() {
  pending_.clear();
  sounding_ = false;
}

void SpeakerSynth::Apply(uint16_t hz, double late) {
  // The fade and the wave start between two samples, where the change fell.
  fadeLead_ = static_cast<float>(late);
  if (hz == 0 || hz >= kHighestHz || hz >= rate_ / 2) {
    // The wave goes on at its pitch while it fades.
    sounding_ = false;
    return;
  }
  // A tone out of silence starts at the beginning of its wave, as the timer
  // chip's output does when the speaker gate opens; a change of pitch keeps
  // the wave going.
  step_ = static_cast<double>(hz) / rate_;
  if (gain_ == 0) phase_ = late * step_;
  sounding_ = true;
}

void SpeakerSynth::ApplyDueChanges() {
  while (!pending_.empty() && pending_.front().Sample <= static_cast<double>(sample_)) {
    Apply(pending_.front().Hz,
          std::min(0.999, static_cast<double>(sample_) - pending_.front().Sample));
    pending_.pop_front();
  }
}

size_t SpeakerSynth::SamplesBeforeNextChange(size_t count) const {
  if (pending_.empty()) return count;
  const auto due = static_cast<int64_t>(std::ceil(pending_.front().Sample)) - sample_;
  return static_cast<size_t>(std::clamp<int64_t>(due, 0, static_cast<int64_t>(count)));
}

bool SpeakerSynth::AtRest() const {
  return !sounding_ && gain_ == 0 && lowPass_ == 0 && fadeLead_ == 0 && level_ == targetLevel_;
}

// The state is held in locals for the length of a stretch: out may point
// anywhere, so a member would be read back from memory after every sample.
template <bool kSounding>
size_t SpeakerSynth::RenderStretch(float* out, size_t count) {
  const double step = step_;
  const float target = targetLevel_;
  double phase = phase_;
  float gain = gain_, lead = fadeLead_, lowPass = lowPass_, level = level_;
  size_t n = 0;
  while (n < count) {
    if (level != target) level += std::clamp(target - level, -levelStep_, levelStep_);
    const float fade = gainStep_ * (1 + lead);
    lead = 0;
    gain = kSounding ? std::min(1.0f, gain + fade) : std::max(0.0f, gain - fade);
    float wave = 0;
    if (gain > 0) {
      const double fall = phase < 0.5 ? phase + 0.5 : phase - 0.5;  // from the falling edge
      double square = phase < 0.5 ? 1 : -1;
      square += PolyBlep(phase, step);
      square -= PolyBlep(fall, step);
      wave = static_cast<float>(square) * gain * level;
      phase += step;
      if (phase >= 1) phase -= 1;
    }
    lowPass += lowPassCoefficient_ * (wave - lowPass);
    // The cone's last swing ends where a float runs out of precision: numbers
    // that small (subnormal) take the processor many times as long, and a
    // tail that never ended would keep the silence from being skipped.
    if (std::abs(lowPass) < std::numeric_limits<float>::min()) lowPass = 0;
    out[n++] = lowPass;
    if (!kSounding && gain == 0 && lowPass == 0 && level == target) break;
  }
  sample_ += static_cast<int64_t>(n);
  phase_ = phase;
  gain_ = gain;
  fadeLead_ = lead;
  lowPass_ = lowPass;
  level_ = level;
  return n;
}

void SpeakerSynth::Render(float* out, size_t count) {
  for (size_t i = 0; i < count;) {
    ApplyDueChanges();
    const size_t stretch = SamplesBeforeNextChange(count - i);
    if (AtRest()) {
      // Each sample up to the next change would come out zero and leave the
      // synth as it is.
      std::fill_n(out + i, stretch, 0.0f);
      sample_ += static_cast<int64_t>(stretch);
      i += stretch;
    } else {
      i += sounding_ ? RenderStretch<true>(out + i, stretch)
                     : RenderStretch<false>(out + i, stretch);
    }
  }
}

LiveSpeaker::LiveSpeaker(int sampleRate, int64_t latencyMicros)
    : synth_(sampleRate), latency_(latencyMicros) {}

void LiveSpeaker::Change(int64_t stampMicros, uint16_t hz) {
  stamped_.push_back({stampMicros, hz});
}

void LiveSpeaker::Silence() {
  stamped_.clear();
  synth_.Silence();
}

// The block about to be rendered starts at the synth's now and is wanted at
// the card's now; a stamp belongs latency after its own time. Requests come
// early or late by a little each time, so the link only slews towards where
// they point: up (more latency, which keeps late stamps from being cut short)
// by at most 1 ms a second, down by at most a quarter of that. A 10 ms gap
// thus stays 10 ms to within some 20 microseconds. A request far earlier
// than the link expects would have stamps cut short, and one very late
// comes from a stalled device: the link jumps. A request a few blocks late,
// as on a busy machine, is followed by a quick run of them that catches up.
void LiveSpeaker::FollowCard(int64_t nowMicros, size_t count) {
  const int64_t wanted = synth_.NowMicros() - nowMicros + latency_;
  const int64_t drift = wanted - offset_;
  if (!linked_ || drift > latency_ / 2 || drift < -std::max(latency_ / 2, kStalledMicros)) {
    offset_ = wanted;
    linked_ = true;
    return;
  }
  const int64_t block = static_cast<int64_t>(count) * 1000000 / synth_.SampleRate();
  offset_ +=
      std::clamp(drift, -std::max<int64_t>(1, block / 4000), std::max<int64_t>(1, block / 1000));
}

void LiveSpeaker::Fill(int64_t nowMicros, float* out, size_t count) {
  FollowCard(nowMicros, count);
  for (const auto& change : stamped_) {
    const int64_t at = change.Micros + offset_;
    if (at < synth_.NowMicros()) ++late_;
    synth_.Change(at, change.Hz);
  }
  stamped_.clear();
  synth_.Render(out, count);
}

int64_t SpeakerLogSamples(int64_t endMicros, int sampleRate) {
  return SampleAt(std::max<int64_t>(endMicros, 0), sampleRate);
}

bool RenderSpeakerLog(const std::vector<SpeakerChange>& log, int64_t endMicros,
                      const SampleBlockSink& write, int sampleRate) {
  constexpr int64_t kBlock = 1 << 16;
  SpeakerSynth synth(sampleRate);
  std::vector<float> wave(kBlock);
  std::vector<int16_t> samples(kBlock);
  const int64_t total = SpeakerLogSamples(endMicros, sampleRate);
  size_t next = 0;
  for (int64_t done = 0; done < total;) {
    const auto count = static_cast<size_t>(std::min(kBlock, total - done));
    done += static_cast<int64_t>(count);
    // Each change just before the block it falls in: the synth holds only
    // the changes of one block.
    const int64_t blockEnd = done * 1000000 / sampleRate;
    for (; next < log.size() && log[next].Micros <= blockEnd; ++next) {
      synth.Change(log[next].Micros, log[next].Hz);
    }
    synth.Render(wave.data(), count);
    std::transform(wave.begin(), wave.begin() + static_cast<std::ptrdiff_t>(count), samples.begin(),
                   [](float v) {
                     // std::lround, halves away from zero, without its call:
                     // a float and a half add up exactly in a double.
                     const double scaled = std::clamp(v, -1.0f, 1.0f) * 32767;
                     return static_cast<int16_t>(scaled + std::copysign(0.5, scaled));
                   });
    if (!write(samples.data(), count)) return false;
  }
  return true;
}

}  // namespace wellenfloh

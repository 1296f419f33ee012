#include "machines/web/web_speaker.h"

#include <emscripten.h>

#include "machines/web/web_clock.h"

namespace wellenfloh {
namespace {

// The page asks for a block of this many samples whenever fewer than two
// blocks wait to be played (speaker-worklet.js); the latency covers a block
// being asked for, the one before it, and the request reaching the program
// late.
constexpr int64_t kBlockSamples = 1024;
constexpr int64_t kLateMicros = 10000;

// The kept percent and mute (0 or 1); false if none is kept.
// clang-format off
EM_JS(int, wf_saved_loudness, (int* percent, int* muted), {
  const saved = wfPage.savedLoudness();
  if (!saved) return 0;
  HEAP32[percent >> 2] = saved.percent;
  HEAP32[muted >> 2] = saved.muted ? 1 : 0;
  return 1;
});
// clang-format on

// clang-format off
EM_JS(void, wf_keep_loudness, (int percent, int muted), { wfPage.keepLoudness(percent, muted !== 0); });
// clang-format on

}  // namespace

Loudness SavedLoudness() {
  Loudness loudness;
  int percent = 0, muted = 0;
  if (wf_saved_loudness(&percent, &muted) != 0) {
    loudness.Percent = percent;
    loudness.Muted = muted != 0;
  }
  return loudness;
}

void KeepLoudness(const Loudness& loudness) {
  wf_keep_loudness(loudness.Percent, loudness.Muted ? 1 : 0);
}

void WebSpeaker::Set(uint16_t hz) { output_.Set(clock_.NowMicros(), hz); }

void WebSpeaker::SetLevel(float level) { output_.SetLevel(level); }

void WebSpeaker::Pause() { output_.Pause(); }

void WebSpeaker::Resume() { output_.Resume(clock_.NowMicros()); }

const float* WebSpeaker::Fill(int sampleRate, size_t count) {
  if (!output_.Started()) {
    output_.Start(sampleRate, 2 * kBlockSamples * 1000000 / sampleRate + kLateMicros,
                  clock_.NowMicros());
  }
  block_.resize(count);
  output_.Fill(clock_.NowMicros(), block_.data(), count);
  return block_.data();
}

}  // namespace wellenfloh

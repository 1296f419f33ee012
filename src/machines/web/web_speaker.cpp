#include "machines/web/web_speaker.h"

#include "machines/web/web_clock.h"
#include "machines/web/web_doorway.h"

namespace wellenfloh {
namespace {

// The page asks for a block of this many samples whenever fewer than two
// blocks wait to be played (speaker-worklet.js); the latency covers a block
// being asked for, the one before it, and the request reaching the program
// late.
constexpr int64_t kBlockSamples = 1024;
constexpr int64_t kLateMicros = 10000;

}  // namespace

void WebSpeaker::Set(uint16_t hz) {
  output_.Set(clock_.NowMicros(), hz);
  TellSounding();
}

void WebSpeaker::SetLevel(float level) { output_.SetLevel(level); }

void WebSpeaker::Pause() {
  output_.Pause();
  TellSounding();
}

void WebSpeaker::Resume() {
  output_.Resume(clock_.NowMicros());
  TellSounding();
}

void WebSpeaker::TellSounding() {
  if (output_.Sounding() == toldSounding_) return;
  toldSounding_ = output_.Sounding();
  TellPageSounding(toldSounding_);
}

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

#include "machines/web/web_speaker.h"

#include "machines/web/web_clock.h"

namespace wellenfloh {
namespace {

// The page asks for a block of this many samples whenever fewer than three
// blocks wait to be played; the latency covers a block being asked for, the
// one before it, and the request reaching the program late.
constexpr int64_t kBlockSamples = 512;
constexpr int64_t kLateMicros = 10000;

}  // namespace

void WebSpeaker::Set(uint16_t hz) {
  hz_ = hz;
  if (speaker_ && !paused_) speaker_->Change(clock_.NowMicros(), hz);
}

void WebSpeaker::SetLevel(float level) {
  level_ = level;
  if (speaker_) speaker_->SetLevel(level);
}

void WebSpeaker::Pause() {
  paused_ = true;
  if (speaker_) speaker_->Silence();
}

void WebSpeaker::Resume() {
  paused_ = false;
  if (!speaker_) return;
  speaker_->Relink();
  if (hz_ != 0) speaker_->Change(clock_.NowMicros(), hz_);
}

const float* WebSpeaker::Fill(int sampleRate, size_t count) {
  if (!speaker_) {
    speaker_.emplace(sampleRate, 2 * kBlockSamples * 1000000 / sampleRate + kLateMicros);
    speaker_->SetLevel(level_);
    if (!paused_) speaker_->Change(clock_.NowMicros(), hz_);  // the tone that sounds already
  }
  block_.resize(count);
  speaker_->Fill(clock_.NowMicros(), block_.data(), count);
  return block_.data();
}

}  // namespace wellenfloh

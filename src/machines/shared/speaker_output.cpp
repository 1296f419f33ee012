/*
 * Each setter stores its value first and forwards it only if a LiveSpeaker exists, so Start can
 * build a new one from what was stored.
 */
#include "machines/shared/speaker_output.h"

namespace wellenfloh {

void SpeakerOutput::Start(int sampleRate, int64_t latencyMicros, int64_t nowMicros) {
  speaker_.emplace(sampleRate, latencyMicros);
  speaker_->SetLevel(level_);
  if (!paused_) speaker_->Change(nowMicros, hz_);
}

void SpeakerOutput::Set(int64_t nowMicros, uint16_t hz) {
  hz_ = hz;
  if (speaker_ && !paused_) speaker_->Change(nowMicros, hz);
}

void SpeakerOutput::SetLevel(float level) {
  level_ = level;
  if (speaker_) speaker_->SetLevel(level);
}

void SpeakerOutput::Pause() {
  paused_ = true;
  Silence();
}

void SpeakerOutput::Resume(int64_t nowMicros) {
  paused_ = false;
  if (!speaker_) return;
  // Tones set during the pause reached only hz_, so the last one is stamped afresh for the new
  // link.
  speaker_->Relink();
  if (hz_ != 0) speaker_->Change(nowMicros, hz_);
}

void SpeakerOutput::Silence() {
  if (speaker_) speaker_->Silence();
}

}  // namespace wellenfloh

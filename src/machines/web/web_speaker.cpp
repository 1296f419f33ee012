#include "machines/web/web_speaker.h"

#include <cmath>

#include "machines/web/speaker_event.h"
#include "machines/web/web_doorway.h"

namespace wellenfloh {
namespace {

// A change reaches the audio thread as a message from the program's
// thread, and the browser has that thread render a few blocks of 128
// samples at a time (every 10 ms in Chromium on Linux); the latency covers
// both, with room to spare: in Chromium under a load of 20 on 15 cores no
// change came late at 12 ms.
constexpr int64_t kLatencyMicros = 20000;

// The speaker's clock: the page's own, which the page's audio thread is
// told as well. It runs on in the machine's pause, when the speaker is
// silent.
int64_t PageMicros() { return static_cast<int64_t>(std::floor(PageMachineMs() * 1000)); }

}  // namespace

AudioThreadSpeaker::AudioThreadSpeaker(int sampleRate, int64_t latencyMicros) {
  TellPageSpeaker(
      {SpeakerEvent::Start, static_cast<double>(sampleRate), static_cast<double>(latencyMicros)});
}

AudioThreadSpeaker::~AudioThreadSpeaker() { Silence(); }

void AudioThreadSpeaker::Change(int64_t stampMicros, uint16_t hz) {
  TellPageSpeaker(
      {SpeakerEvent::Change, static_cast<double>(stampMicros), static_cast<double>(hz)});
}

void AudioThreadSpeaker::SetLevel(float level) { TellPageSpeaker({SpeakerEvent::Level, level}); }
void AudioThreadSpeaker::Silence() { TellPageSpeaker({SpeakerEvent::Silence}); }
void AudioThreadSpeaker::Relink() { TellPageSpeaker({SpeakerEvent::Relink}); }

WebSpeaker::WebSpeaker() {
  if (PageSoundRate() != 0) Start(PageSoundRate());
}

void WebSpeaker::Set(uint16_t hz) {
  output_.Set(PageMicros(), hz);
  TellSounding();
}

void WebSpeaker::SetLevel(float level) { output_.SetLevel(level); }

void WebSpeaker::Pause() {
  output_.Pause();
  TellSounding();
}

void WebSpeaker::Resume() {
  output_.Resume(PageMicros());
  TellSounding();
}

void WebSpeaker::Start(int sampleRate) { output_.Start(sampleRate, kLatencyMicros, PageMicros()); }

void WebSpeaker::TellSounding() {
  if (output_.Sounding() == toldSounding_) return;
  toldSounding_ = output_.Sounding();
  TellPageSounding(toldSounding_);
}

}  // namespace wellenfloh

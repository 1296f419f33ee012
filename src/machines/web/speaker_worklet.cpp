// The speaker's synthesizer on the page's audio thread: a WebAssembly
// module of its own (speaker-synth.wasm), apart from the program, which
// speaker-worklet.js instantiates there. The program's thread tells it the
// speaker's events (speaker_event.h); the audio thread asks it for each
// block of samples.
#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "machines/shared/speaker_synth.h"
#include "machines/web/speaker_event.h"

namespace wellenfloh {
namespace {

// The speaker the program started last; none before.
std::optional<LiveSpeaker> speaker;
std::vector<float> block;

int64_t Micros(double micros) { return static_cast<int64_t>(std::floor(micros)); }

void Play(const SpeakerEvent& event) {
  if (event.What == SpeakerEvent::Start) {
    speaker.emplace(static_cast<int>(event.A), Micros(event.B));
    return;
  }
  if (!speaker) return;
  switch (event.What) {
    case SpeakerEvent::Change:
      speaker->Change(Micros(event.A), static_cast<uint16_t>(event.B));
      break;
    case SpeakerEvent::Level:
      speaker->SetLevel(static_cast<float>(event.A));
      break;
    case SpeakerEvent::Silence:
      speaker->Silence();
      break;
    case SpeakerEvent::Relink:
      speaker->Relink();
      break;
    case SpeakerEvent::Start:
      break;
  }
}

}  // namespace
}  // namespace wellenfloh

using namespace wellenfloh;

extern "C" {

// One of the program's events, as the page handed it on.
EMSCRIPTEN_KEEPALIVE void wf_speaker_event(int what, double a, double b) {
  Play({static_cast<SpeakerEvent::Kind>(what), a, b});
}

// The next count samples, asked for when the page's clock stands at
// nowMicros; valid until the next call, none before the program's speaker
// started.
EMSCRIPTEN_KEEPALIVE const float* wf_speaker_fill(double nowMicros, int count) {
  if (!speaker) return nullptr;
  block.resize(static_cast<size_t>(count));
  speaker->Fill(Micros(nowMicros), block.data(), block.size());
  return block.data();
}

// How many changes came too late to be heard on time.
EMSCRIPTEN_KEEPALIVE double wf_speaker_late() {
  return speaker ? static_cast<double>(speaker->LateChanges()) : 0;
}

}  // extern "C"

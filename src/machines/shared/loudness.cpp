#include "machines/shared/loudness.h"

#include <algorithm>

#include "machines/shared/texts.h"

namespace wellenfloh {
namespace {

// The loudest the wave goes: a little below full scale, since the band-limited
// edges overshoot.
constexpr float kLoudest = 0.9f;

int Clamped(int percent) { return std::clamp(percent, 0, 100); }

}  // namespace

void Loudness::Louder() {
  Percent = Clamped(Percent + kStep);
  Muted = false;
}

void Loudness::Softer() {
  Percent = Clamped(Percent - kStep);
  Muted = false;
}

float Loudness::Level() const {
  if (Muted) return 0;
  const float share = static_cast<float>(Clamped(Percent)) / 100;
  return kLoudest * share * share * share;
}

std::string Loudness::Mark() const {
  if (Muted) return Say(Text::SoundOff);
  return Say(Text::Loudness, {{"percent", std::to_string(Clamped(Percent))}});
}

}  // namespace wellenfloh

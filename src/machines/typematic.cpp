/*
 * Remembers one held key and the stroke it typed, and hands that stroke out again whenever its
 * next time has come.
 */
#include "machines/typematic.h"

namespace wellenfloh {

void Typematic::Press(uint32_t id, int64_t micros) {
  held_ = true;
  id_ = id;
  stroke_.reset();
  next_ = micros + kDelayMicros;
}

void Typematic::Typed(Keystroke stroke) {
  if (held_) stroke_ = stroke;
}

void Typematic::Release(uint32_t id) {
  if (held_ && id == id_) ReleaseAll();
}

void Typematic::ReleaseAll() {
  held_ = false;
  stroke_.reset();
}

std::optional<Keystroke> Typematic::TakeRepeat(int64_t micros) {
  if (!held_ || !stroke_ || micros < next_) return std::nullopt;
  // Up to one period late, the beat is kept; later than that it starts anew from micros, so missed
  // repeats never pile up.
  next_ = (micros - next_ > kPeriodMicros ? micros : next_) + kPeriodMicros;
  return stroke_;
}

std::optional<int64_t> Typematic::NextRepeatMicros() const {
  if (!held_ || !stroke_) return std::nullopt;
  return next_;
}

}  // namespace wellenfloh

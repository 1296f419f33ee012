/*
 * Press starts the delay, but nothing repeats until Typed supplies a stroke. TypeRepeat then sends
 * at most one repeat a call and marks the buffer full, which holds back the next until
 * KeysWaiting(false).
 */
#include "machines/shared/typematic.h"

#include <algorithm>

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

KeystrokeSink Typematic::Typing(const KeystrokeSink& keys) {
  // The sink keeps references to this object and to keys, so both must outlive it.
  return [this, &keys](Keystroke stroke) {
    Typed(stroke);
    keysWaiting_ = true;
    keys(stroke);
  };
}

void Typematic::TypeRepeat(int64_t micros, const KeystrokeSink& keys) {
  if (keysWaiting_) return;
  if (auto repeat = TakeRepeat(micros)) {
    keys(*repeat);
    keysWaiting_ = true;
  }
}

int64_t Typematic::WakeBy(int64_t micros) const {
  if (!RepeatComing()) return micros;
  return std::min(micros, *NextRepeatMicros());
}

std::optional<Keystroke> Typematic::TakeRepeat(int64_t micros) {
  if (!held_ || !stroke_ || micros < next_) return std::nullopt;
  // With next_ at 500000, a call at 520000 keeps the beat (591743); one at 700000, over a period
  // late, restarts from there (791743).
  next_ = (micros - next_ > kPeriodMicros ? micros : next_) + kPeriodMicros;
  return stroke_;
}

std::optional<int64_t> Typematic::NextRepeatMicros() const {
  if (!held_ || !stroke_) return std::nullopt;
  return next_;
}

}  // namespace wellenfloh

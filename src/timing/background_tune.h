#pragma once

#include <cstdint>

namespace wellenfloh {

constexpr int16_t kTuneSteps = 43;

// Plays step n of the 43-step melody; larger numbers fold back into 1..43,
// 0 is a rest.
void TuneStep(int16_t n);
// Starts the speaker on a note: octave and semitone step (1 = C).
void PlayNote(int16_t octave, int16_t step);

}  // namespace wellenfloh

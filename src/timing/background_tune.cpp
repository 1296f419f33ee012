/*
 * Sounds one step of a looping melody per call: TuneStep picks the table's note and PlayNote turns
 * it into a speaker frequency. No position is kept here; the caller's counter sets place and
 * tempo.
 */
#include "timing/background_tune.h"

#include <cmath>

#include "pc/services.h"

namespace wellenfloh {
namespace {

struct Note {
  int16_t Octave;  // 0: a rest
  int16_t Step;
  bool Tie;  // starts straight from the step before, no separating silence
};

constexpr Note G{3, 8, false}, C{4, 1, false}, A{3, 10, false}, H{3, 12, false}, E{3, 5, false};
constexpr Note Rest{0, 0, false};

constexpr Note Tied(Note n) { return {n.Octave, n.Step, true}; }

// The melody, steps 1 to 43.
constexpr Note kMelody[kTuneSteps] = {
    G,       G,       Tied(C), C,       Tied(C), A,       C,       H,    Tied(H), H,       Tied(H),
    G,       G,       C,       Tied(C), C,       Tied(C), A,       C,    H,       Tied(H), H,
    Tied(H), G,       G,       A,       Tied(A), A,       Tied(A), E,    A,       G,       Tied(G),
    G,       Tied(G), A,       H,       C,       Rest,    Rest,    Rest, G,       Tied(G),
};

constexpr double kBaseHz = 32.625;
constexpr double kSemitone = 1.059463094;

}  // namespace

// Step 1 adds no semitone: A{3, 10} is 32.625 * 8 = 261 Hz raised nine semitones, about 439 Hz.
void PlayNote(int16_t octave, int16_t step) {
  double f = kBaseHz;
  for (int16_t i = 0; i < octave; ++i) f *= 2;
  for (int16_t i = 1; i < step; ++i) f *= kSemitone;
  Sound(static_cast<uint16_t>(std::lround(f)));
}

void TuneStep(int16_t n) {
  while (n > kTuneSteps) n -= kTuneSteps;
  const Note note = n >= 1 ? kMelody[n - 1] : Rest;
  if (!note.Tie) {
    NoSound();
    Delay(10);
  }
  // PlayNote would sound a rest at 33 Hz. A note started here rings on after the return, until a
  // later call changes or silences it.
  if (note.Octave != 0) PlayNote(note.Octave, note.Step);
}

}  // namespace wellenfloh

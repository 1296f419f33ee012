#pragma once

namespace wellenfloh {

// What the program tells the speaker on the page's audio thread, where its
// synthesizer plays (speaker_worklet.cpp): each call of a LiveSpeaker, as
// three numbers that cross the page unread (its kind, A and B), in the
// order they were made.
struct SpeakerEvent {
  enum Kind {
    Start,   // a new speaker: sample rate A, latency B microseconds
    Change,  // from A microseconds of the page's clock on the tone B Hz (0: silent)
    Level,   // the wave's height A, of full scale
    Silence,
    Relink,
  };
  Kind What;
  double A = 0, B = 0;
};

}  // namespace wellenfloh

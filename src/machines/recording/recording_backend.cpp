/*
 * Passes the program's calls on to the inner machine and notes each answer that can steer the
 * program: clock readings, keys, the display and the end. The calls that take keys are numbered by
 * calls_, so that a key or an end can be tied to the call it came in. Everything goes through Add
 * to the encoder.
 */
#include "machines/recording/recording_backend.h"

#include "pc/machine.h"

namespace wellenfloh {

void RecordingBackend::Add(const RecordedEvent& event) {
  const size_t before = encoder_.Bytes().size();
  const bool wasFull = encoder_.Full();
  encoder_.Add(event);
  // The encoder does not say when it closes a block, so its size and fullness are compared.
  // Turning full is reported too, though no block was added then.
  if (sealed_ && (encoder_.Bytes().size() != before || encoder_.Full() != wasFull)) {
    sealed_(encoder_);
  }
}

void RecordingBackend::NoteFrame(uint32_t pageChecksum) {
  Add({RecordedEvent::Frame, pageChecksum, 0, {}});
}

void RecordingBackend::NoteProgramEnd(int code) { Add({RecordedEvent::ProgramEnd, code, 0, {}}); }

bool RecordingBackend::OpenDisplay() {
  const bool open = Inner().OpenDisplay();
  Add({RecordedEvent::Display, open ? 1 : 0, 0, {}});
  return open;
}

int64_t RecordingBackend::NowMicros() {
  const int64_t now = Inner().NowMicros();
  Add({RecordedEvent::Clock, now, 0, {}});
  return now;
}

template <typename Call>
void RecordingBackend::TakeKeys(const KeystrokeSink& keys, Call call) {
  const uint64_t number = ++calls_;
  // The key is noted before it is passed on, so that anything the program does on receiving it is
  // recorded after it.
  const KeystrokeSink recorded = [&](Keystroke key) {
    Add({RecordedEvent::Key, 0, number, key});
    keys(key);
  };
  try {
    call(recorded);
  } catch (const ProgramEnd& end) {
    // The time comes from the inner machine directly: through NowMicros here it would add a clock
    // reading the program never made.
    Add({RecordedEvent::MachineEnd, end.Code, number, {}, Inner().NowMicros()});
    throw;
  }
}

void RecordingBackend::WaitUntil(int64_t micros, const KeystrokeSink& keys) {
  TakeKeys(keys, [&](const KeystrokeSink& recorded) { Inner().WaitUntil(micros, recorded); });
}

void RecordingBackend::WaitForKeystroke(const KeystrokeSink& keys) {
  TakeKeys(keys, [&](const KeystrokeSink& recorded) { Inner().WaitForKeystroke(recorded); });
}

void RecordingBackend::PollKeystrokes(const KeystrokeSink& keys) {
  TakeKeys(keys, [&](const KeystrokeSink& recorded) { Inner().PollKeystrokes(recorded); });
}

}  // namespace wellenfloh

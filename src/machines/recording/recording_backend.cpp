#include "machines/recording/recording_backend.h"

#include <cstdio>

#include "pc/machine.h"

namespace wellenfloh {

bool RecordingBackend::Start(const std::string& path, const std::string& gameVersion,
                             uint32_t spriteChecksum) {
  std::string error;
  path_ = path;
  if (!writer_.Open(path, {gameVersion, spriteChecksum, Inner().StartTimeOfDayMicros()}, error)) {
    std::fprintf(stderr, "%s: cannot record to %s: %s\n", program_, path.c_str(), error.c_str());
    return false;
  }
  if (!writer_.IsOpen()) ReportFailure();
  return true;
}

void RecordingBackend::ReportFailure() const {
  std::fprintf(stderr, "%s: cannot write the recording %s (%s); the game goes on unrecorded\n",
               program_, path_.c_str(), writer_.Error().c_str());
}

void RecordingBackend::Add(const RecordedEvent& event) {
  if (writer_.IsOpen() && !writer_.Add(event)) ReportFailure();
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
  const KeystrokeSink recorded = [&](Keystroke key) {
    Add({RecordedEvent::Key, 0, number, key});
    keys(key);
  };
  try {
    call(recorded);
  } catch (const ProgramEnd& end) {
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

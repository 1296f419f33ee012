#pragma once

#include <cstdint>
#include <string>

#include "machines/recording/recording_file.h"
#include "machines/shared/forwarding_backend.h"

namespace wellenfloh {

// Any machine, recorded: everything the program observes of it is written to
// a recording as it happens. Keys the machine keeps for itself never cross
// the seam, so they are never recorded. When the recording cannot be written
// (a full disk) the machine says so once on stderr and the run goes on
// unrecorded.
class RecordingBackend : public ForwardingBackend {
 public:
  // program names the program in messages.
  RecordingBackend(Backend& inner, const char* program) : ForwardingBackend(inner), program_(program) {}

  // Starts the recording in path; false, with a line on stderr, if the file
  // cannot be created. A disk too full for the header is a failure like any
  // later one: the run goes on unrecorded.
  bool Start(const std::string& path, const std::string& gameVersion, uint32_t spriteChecksum);
  // The checksum of the page at the end of a frame.
  void NoteFrame(uint32_t pageChecksum);
  // The program has ended by itself with code.
  void NoteProgramEnd(int code);

  bool OpenDisplay() override;
  int64_t NowMicros() override;
  void WaitUntil(int64_t micros, const KeystrokeSink& keys) override;
  void WaitForKeystroke(const KeystrokeSink& keys) override;
  void PollKeystrokes(const KeystrokeSink& keys) override;
  // The machine repeats held keys only into an empty buffer (it is told so
  // as before); the repeats it types are recorded like any other keystroke.

 private:
  void Add(const RecordedEvent& event);
  void ReportFailure() const;
  // Runs a call of the inner machine that takes keys, recording the keys it
  // delivers and an end of the program inside it.
  template <typename Call>
  void TakeKeys(const KeystrokeSink& keys, Call call);

  const char* program_;
  std::string path_;
  RecordingWriter writer_;
  uint64_t calls_ = 0;
};

}  // namespace wellenfloh

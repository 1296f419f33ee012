#pragma once

#include <optional>
#include <string>
#include <vector>

#include "machines/desktop/recording_disk.h"
#include "machines/recording/recording_backend.h"

namespace wellenfloh {

// The recording in path, for a replay; nothing, with one line on stderr
// naming program, if there is none to replay. A recording of another game
// version or other sprite files replays, after a warning, as far as it goes
// on alike. The file's bytes go to file if it is given.
std::optional<Recording> LoadRecording(const std::string& path, const char* program,
                                       std::vector<uint8_t>* file = nullptr);

// The run that recorder records, written to a file as it goes (--record).
// Trouble is told once on stderr, naming program; the run goes on.
class RecordingToFile {
 public:
  RecordingToFile(RecordingBackend& recorder, const char* program)
      : recorder_(recorder), program_(program) {}

  // Starts the file at path; false, with a line on stderr, if it cannot be.
  bool Open(const std::string& path);
  // After the run: false if the recording could not be written. A run that
  // ended before its first frame is not recorded, and a line on stderr says
  // so.
  bool Finish() const;

 private:
  void Write(const RecordingEncoder& recording);

  RecordingBackend& recorder_;
  const char* program_;
  std::string path_;
  RecordingFileWriter writer_;
};

}  // namespace wellenfloh
